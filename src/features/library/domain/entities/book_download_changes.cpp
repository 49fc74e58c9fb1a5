#include "features/library/domain/entities/book_download_changes.h"

BookEntity::Changes downloadChangesFor(const BookEntity& book, const BookDownloadUpdate& update) {
    BookEntity::Changes changes;
    // An installed book whose new version is on its way stays installed: it opens its current
    // copy until the new one replaces it, and keeps it whole when the new one fails.
    const bool installed = book.downloadStatus == BookDownloadStatus::downloaded;
    switch (update.phase) {
    case BookDownloadPhase::running:
        if (installed) {
            break;
        }
        changes.downloadStatus = BookDownloadStatus::downloading;
        changes.downloadProgress = update.progress;
        changes.downloadStage = update.stage;
        changes.downloadedBytes = update.downloadedBytes;
        changes.totalBytes = update.totalBytes;
        changes.contentUnavailable = false;
        break;
    case BookDownloadPhase::paused:
        // Nothing runs: shown as running its progress would stand still for ever. Its bytes stay
        // on disk, and the next start (or library load) goes on from them.
        if (installed) {
            break;
        }
        changes.downloadStatus = BookDownloadStatus::notDownloaded;
        changes.downloadProgress = update.progress;
        changes.downloadStage = update.stage;
        changes.downloadedBytes = update.downloadedBytes;
        changes.totalBytes = update.totalBytes;
        break;
    case BookDownloadPhase::completed:
        changes.downloadStatus = BookDownloadStatus::downloaded;
        changes.downloadProgress = 1.0;
        changes.downloadStage = update.stage;
        changes.downloadedBytes = update.downloadedBytes;
        changes.totalBytes = update.totalBytes;
        break;
    case BookDownloadPhase::failed:
        if (installed) {
            break;
        }
        changes.downloadStatus = BookDownloadStatus::failed;
        changes.downloadProgress = 0.0;
        changes.contentUnavailable = update.contentUnavailable;
        break;
    }
    return changes;
}
