/*
 * Test doubles for the library tests: a wrapper around a real API client that counts get and post
 * calls and can refuse them the way a disconnected device would, and a helper that writes an
 * installed book folder with its manifest. Tests flip `offline` between calls and read the
 * counters and the last post body afterwards, so one server can serve both connected and
 * disconnected checks.
 */
#pragma once

#include "core/network/api_consumer.h"
#include "core/network/failure.h"
#include "core/services/downloads/book_install_store.h"

#include <QDir>
#include <QFile>

#include <memory>

// Passes requests on to the real client, counting them, or answers like a device without a
// network.
class SwitchableApi : public ApiConsumer {
public:
    explicit SwitchableApi(std::shared_ptr<ApiConsumer> inner)
        : m_inner(std::move(inner)) {}

    QCoro::Task<Json> get(QString path) override {
        // Counted before the offline check, so refused calls are included in the count.
        ++gets;
        if (offline) {
            // Thrown inside the coroutine, so the caller sees a network-kind Failure when it
            // awaits the task, not when it calls get.
            throw Failure(QStringLiteral("No connection"), FailureKind::network);
        }
        // The local copy gives the coroutine frame its own reference to the inner client for as
        // long as the request is pending.
        auto inner = m_inner;
        auto request = inner->get(std::move(path));
        co_return co_await std::move(request);
    }
    QCoro::Task<Json> post(QString path, std::optional<Json> data) override {
        ++posts;
        // Recorded before the offline check, so a refused post still shows what was sent; a post
        // without a body records an empty Json.
        lastPostBody = data.value_or(Json());
        if (offline) {
            throw Failure(QStringLiteral("No connection"), FailureKind::network);
        }
        auto inner = m_inner;
        auto request = inner->post(std::move(path), std::move(data));
        co_return co_await std::move(request);
    }

    bool offline = false;
    int gets = 0;
    int posts = 0;
    Json lastPostBody;

private:
    std::shared_ptr<ApiConsumer> m_inner;
};

// Puts an installed copy of a book on disk, as a finished download leaves it.
inline void installFakeBook(BookInstallStore& store, const QString& userId, const QString& bookId,
                            std::optional<QString> version, qint64 size = 4096) {
    const QString folder = BookInstallStore::bookFolder(userId, bookId);
    QDir().mkpath(folder);
    QFile index(folder + QStringLiteral("/index.html"));
    // If the file cannot be opened, the manifest is still written, so the store reports the book
    // as installed anyway.
    if (index.open(QIODevice::WriteOnly)) {
        index.write("<html></html>");
    }
    BookDownloadManifest manifest;
    manifest.files = {QStringLiteral("index.html")};
    manifest.downloadedAt = QDateTime::currentDateTime();
    // Only the manifest carries this size; the index file actually written is a few bytes.
    manifest.totalBytes = size;
    manifest.bookVersion = std::move(version);
    store.writeManifest(userId, bookId, manifest);
}
