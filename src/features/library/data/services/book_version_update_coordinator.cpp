#include "features/library/data/services/book_version_update_coordinator.h"

#include "core/services/downloads/book_asset_download_service.h"

BookVersionUpdateCoordinator::BookVersionUpdateCoordinator(
    std::shared_ptr<BookAssetDownloadService> downloads)
    : m_downloads(std::move(downloads)) {}

QCoro::Task<> BookVersionUpdateCoordinator::upgrade(BookEntity book, QString version,
                                                    QString userId) {
    const QString key = userId + QLatin1Char('_') + book.id;
    if (m_inProgress.contains(key) || m_downloads->isDownloading(userId, book.id)) {
        co_return;
    }
    const QString url = book.downloadUrl.value_or(QString());
    if (url.trimmed().isEmpty()) {
        const QString notifiedKey = key + QLatin1Char(':') + version;
        if (!m_notified.contains(notifiedKey)) {
            m_notified.insert(notifiedKey);
            Q_EMIT event(BookVersionUpdateEvent::unavailable(book.title));
        }
        co_return;
    }

    // A started upgrade lets a later version's notice be given again.
    const QString prefix = key + QLatin1Char(':');
    m_notified.removeIf([&prefix](const QString& entry) { return entry.startsWith(prefix); });
    m_inProgress.insert(key);
    Q_EMIT event(BookVersionUpdateEvent::updating(book.title));

    QPointer<BookVersionUpdateCoordinator> self(this);
    auto downloads = m_downloads;
    bool failed = false;
    try {
        auto cancelling = downloads->cancel(userId, book.id);
        co_await std::move(cancelling);
        auto removing = downloads->removeDownload(userId, book.id);
        co_await std::move(removing);
        downloads->start(book.id, version, url, userId);
    } catch (...) {
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        qWarning().noquote() << "[BookVersion] upgrade of" << book.id << "could not start";
        Q_EMIT event(BookVersionUpdateEvent::unavailable(book.title));
    }
    m_inProgress.remove(key);
}
