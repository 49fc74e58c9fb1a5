#pragma once

#include <QString>

// Scripts the reader puts into every document before the page's own scripts.
namespace ReaderPageScripts {
// window.chrome.webview.postMessage / addEventListener / removeEventListener over the web
// channel object "readerHost"; posts made before the channel is up are queued.
[[nodiscard]] QString hostChannel();
// Reports resource and script errors, load progress and a health check to the application.
[[nodiscard]] QString diagnostics();
// Sends the reader's paging keys to the application as {type: "readerKey", key}, except where
// the page uses them itself (text fields and other controls that take arrow keys).
[[nodiscard]] QString pageKeys();
} // namespace ReaderPageScripts
