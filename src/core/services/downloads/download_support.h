#pragma once

#include "core/network/timer_factory.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class CancelToken;

namespace DownloadSupport {

// Ids end up in file names and store keys: letters, digits, "_" and "-" only.
[[nodiscard]] bool isValidIdentifier(const QString& id);

// Waits on the given clock; returns early when the token is cancelled.
QCoro::Task<> wait(std::shared_ptr<TimerFactory> timers, std::chrono::milliseconds interval,
                   std::shared_ptr<CancelToken> cancel = {});

// Runs work on the thread pool and awaits it on the calling loop; exceptions come back to the
// caller unchanged.
template <class T> QCoro::Task<T> offThread(std::function<T()> work);

// Recursive delete; throws FileSystemError when the folder is still there afterwards.
void removeFolder(const QString& path);
// Lower-case hexadecimal SHA-256 of a whole file (throws FileSystemError when unreadable).
[[nodiscard]] QString sha256OfFile(const QString& path);

} // namespace DownloadSupport

#include "core/services/downloads/download_support_impl.h"
