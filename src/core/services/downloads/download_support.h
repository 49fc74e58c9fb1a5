#pragma once

#include "core/network/http_types.h"
#include "core/network/timer_factory.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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
// Size of the file, 0 when there is none.
[[nodiscard]] qint64 bytesOnDisk(const QString& path);
// A response header's value; nullopt when it is absent.
[[nodiscard]] std::optional<QString> headerValue(const HttpResponseHead& head,
                                                 const QByteArray& name);
// Lower-case hexadecimal SHA-256 of a whole file (throws FileSystemError when unreadable).
[[nodiscard]] QString sha256OfFile(const QString& path);

} // namespace DownloadSupport

#include "core/services/downloads/download_support_impl.h"
