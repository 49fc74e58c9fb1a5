/*
 * Read-only queries and a partial-update copy for the book record; every URL and title check goes
 * through one blank-aware test, so a value of only whitespace counts the same as a missing one.
 */
#include "core/entities/book_entity.h"

namespace {
bool present(const std::optional<QString>& text) {
    return text.has_value() && !text->trimmed().isEmpty();
}
} // namespace

QString BookEntity::displayTitle(const QString& languageCode) const {
    // Only the exact code "ar" selects the Arabic title; a blank titleAr falls back to title.
    if (languageCode == QLatin1String("ar") && present(titleAr)) {
        return *titleAr;
    }
    return title;
}

bool BookEntity::hasCoverImage() const {
    return present(coverUrl);
}

bool BookEntity::hasRemoteContent() const {
    return present(remoteContentUrl);
}

bool BookEntity::hasDownloadablePackage() const {
    return present(downloadUrl);
}

bool BookEntity::hasNoUsableContent() const {
    // A failed download whose downloadUrl is set still counts as usable, since any one of the
    // three sources is enough.
    return downloadStatus != BookDownloadStatus::downloaded && !hasRemoteContent() &&
           !hasDownloadablePackage();
}

BookEntity BookEntity::copyWith(const Changes& changes) const {
    BookEntity copy = *this;
    if (changes.downloadStatus) {
        copy.downloadStatus = *changes.downloadStatus;
    }
    if (changes.progressPercent) {
        copy.progressPercent = *changes.progressPercent;
    }
    if (changes.downloadProgress) {
        copy.downloadProgress = *changes.downloadProgress;
    }
    if (changes.downloadStage) {
        copy.downloadStage = *changes.downloadStage;
    }
    if (changes.downloadedBytes) {
        copy.downloadedBytes = *changes.downloadedBytes;
    }
    if (changes.totalBytes) {
        copy.totalBytes = *changes.totalBytes;
    }
    // The inner optional is assigned as it is, so a Changes holding an empty inner value clears
    // lastPageLabel.
    if (changes.lastPageLabel) {
        copy.lastPageLabel = *changes.lastPageLabel;
    }
    if (changes.contentUnavailable) {
        copy.contentUnavailable = *changes.contentUnavailable;
    }
    return copy;
}
