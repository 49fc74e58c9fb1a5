/*
 * Upgrades an installed book to a new content version by cancelling the user's current download
 * job for it and starting a fresh download of the new version, and emits notices about it on
 * `event`. Each upgrade follows one of three paths. It returns quietly when a setup is already
 * under way or a download runs. It emits unavailable when there is no download URL. Otherwise it
 * emits updating, then awaits the cancel and starts the download. m_inProgress only covers the
 * time from insert to remove, so a running download is guarded by isDownloading instead.
 */
#include "features/library/data/services/book_version_update_coordinator.h"

#include "core/utils/log_categories.h"

#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/downloads/download_support.h"

#include <stdexcept>

BookVersionUpdateCoordinator::BookVersionUpdateCoordinator(
    std::shared_ptr<BookAssetDownloadService> downloads)
    : m_downloads(std::move(downloads)) {}

QCoro::Task<> BookVersionUpdateCoordinator::upgrade(BookEntity book, QString version,
                                                    QString userId) {
    const QString key = userId + QLatin1Char('_') + book.id;
    // Skips a second call for the same user and book while its cancel is still awaited, or while a
    // download of that book already runs.
    if (m_inProgress.contains(key) || m_downloads->isDownloading(userId, book.id)) {
        co_return;
    }
    const QString url = book.downloadUrl.value_or(QString());
    if (url.trimmed().isEmpty()) {
        // Keyed per version: user "u1", book "b7" and version "4" give "u1_b7:4", so a notice for
        // version "5" is still given later.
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
        // A paused download of the old version is dropped; the installed copy stays readable
        // until the new one replaces it at promotion, and stays whole if the download fails.
        if (!DownloadSupport::isValidIdentifier(userId) ||
            !DownloadSupport::isValidIdentifier(book.id)) {
            throw std::invalid_argument("Invalid identifier");
        }
        auto cancelling = downloads->cancel(userId, book.id);
        co_await std::move(cancelling);
        downloads->start(book.id, version, url, userId);
    } catch (...) {
        failed = true;
    }
    // The coordinator was destroyed during the cancel await, so its members must not be touched.
    if (!self) {
        co_return;
    }
    if (failed) {
        qCWarning(lcBookVersion).noquote() << "upgrade of" << book.id << "could not start";
        Q_EMIT event(BookVersionUpdateEvent::unavailable(book.title));
    }
    // Cleared on success and on failure alike, so a later load can try the upgrade again.
    m_inProgress.remove(key);
}
