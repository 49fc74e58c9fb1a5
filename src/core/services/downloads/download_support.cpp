/*
 * Small helpers for the download code: an identifier check, a cancellable timed wait, folder
 * removal, whole-file hashing, file size and header lookup. The wait suspends the calling
 * coroutine on a WaitState shared by a one-shot timer and an optional cancel hook. Whichever fires
 * first resumes the coroutine through resumeLater, and the other is then ignored. The file helpers
 * report failures as FileSystemError.
 */
#include "core/services/downloads/download_support.h"

#include "core/network/http_types.h"
#include "core/services/downloads/book_download_errors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

#include <coroutine>

namespace DownloadSupport {

bool isValidIdentifier(const QString& id) {
    // ASCII letters, digits, "_" and "-" only, checked on every character (a library load asks
    // this of every book).
    return !id.isEmpty() && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        // Compares UTF-16 code units against ASCII ranges, so a non-ASCII letter such as "é"
        // fails: "book-12_a" passes, while "a b" and "" do not.
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_' || u == u'-';
    });
}

namespace {

// Shared by the awaitable, the cancel hook and the queued resume; resumed lets only the first of
// timer or cancel resume the coroutine.
struct WaitState {
    std::coroutine_handle<> handle;
    bool resumed = false;
    std::unique_ptr<SingleShotTimer> timer;
    QMetaObject::Connection cancelConnection;
};

// Resumes from a fresh pass of the event loop, never from inside the timer's own callback.
void resumeLater(const std::shared_ptr<WaitState>& state) {
    if (state->resumed) {
        return;
    }
    state->resumed = true;
    // After this, a later cancel no longer reaches this state.
    QObject::disconnect(state->cancelConnection);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
            // The timer is destroyed on the queued pass, before the coroutine runs on.
            state->timer.reset();
            state->handle.resume();
        },
        Qt::QueuedConnection);
}

struct WaitAwaitable {
    std::shared_ptr<TimerFactory> timers;
    std::chrono::milliseconds interval;
    std::shared_ptr<CancelToken> cancel;

    bool await_ready() const noexcept {
        // A zero or negative interval, or a token already cancelled, skips suspending altogether.
        return interval.count() <= 0 || (cancel && cancel->isCancelled());
    }
    void await_suspend(std::coroutine_handle<> handle) {
        auto state = std::make_shared<WaitState>();
        state->handle = handle;
        if (cancel) {
            state->cancelConnection = QObject::connect(cancel.get(), &CancelToken::cancelRequested,
                                                       [state] { resumeLater(state); });
        }
        state->timer = timers->createTimer();
        std::weak_ptr<WaitState> weak = state;
        // The timer holds only a weak reference, so it never keeps the state alive by itself.
        state->timer->start(interval, [weak] {
            if (auto s = weak.lock()) {
                resumeLater(s);
            }
        });
        // The state lives as long as the timer callback or the cancel hook can reach it.
        m_state = state;
    }
    void await_resume() const noexcept {}

    std::shared_ptr<WaitState> m_state;
};

} // namespace

QCoro::Task<> wait(std::shared_ptr<TimerFactory> timers, std::chrono::milliseconds interval,
                   std::shared_ptr<CancelToken> cancel) {
    if (!timers) {
        timers = TimerFactory::system();
    }
    // A named awaitable: GCC 12 destroys temporaries of a co_await expression twice.
    WaitAwaitable awaitable{timers, interval, cancel, {}};
    co_await awaitable;
}

void removeFolder(const QString& path) {
    QDir dir(path);
    if (!dir.exists()) {
        return;
    }
    // Success is judged by whether the path still exists afterwards; a folder that was already
    // missing returned quietly above.
    dir.removeRecursively();
    if (QFileInfo::exists(path)) {
        throw FileSystemError(QStringLiteral("could not delete ") + path,
                              QStringLiteral("the folder or a file inside it is in use"));
    }
}

QString sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileSystemError(QStringLiteral("could not read ") + path, file.errorString());
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

qint64 bytesOnDisk(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

std::optional<QString> headerValue(const HttpResponseHead& head, const QByteArray& name) {
    QString text = head.headers.text(name);
    // Only a null text counts as absent; an empty but non-null text comes back as a value.
    if (text.isNull()) {
        return std::nullopt;
    }
    return text;
}

} // namespace DownloadSupport
