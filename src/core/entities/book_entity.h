#pragma once

#include "core/enums/book_download_enums.h"

#include <QString>
#include <QStringList>

#include <optional>

// One book the user may open. Server fields never change after parsing; the local download
// and reading fields change through copyWith.
struct BookEntity {
    QString id;
    QString title;
    QString author;
    quint32 coverColor = 0xFF7A9B57u;
    std::optional<QString> titleAr;
    std::optional<QString> coverUrl;
    std::optional<QString> remoteContentUrl;
    std::optional<QString> downloadUrl;
    bool isActive = true;
    // Reading progress: the last page read over the page count, a fraction (not a percentage).
    double progressPercent = 0.0;
    // Download progress of the whole pipeline, a fraction in [0, 1]. Kept apart from the reading
    // progress so that a finished or failed download never moves the reading position.
    double downloadProgress = 0.0;
    BookDownloadStatus downloadStatus = BookDownloadStatus::notDownloaded;
    BookDownloadStage downloadStage = BookDownloadStage::downloading;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    std::optional<QString> lastPageLabel;
    int fileSizeMb = 0;
    QStringList tags;
    std::optional<QString> contentVersion;
    bool contentUnavailable = false;

    bool operator==(const BookEntity&) const = default;

    // The Arabic title for "ar" when there is a non-blank one, else the title.
    [[nodiscard]] QString displayTitle(const QString& languageCode) const;
    [[nodiscard]] bool hasCoverImage() const;
    [[nodiscard]] bool hasRemoteContent() const;
    [[nodiscard]] bool hasDownloadablePackage() const;
    [[nodiscard]] bool hasNoUsableContent() const;

    struct Changes {
        std::optional<BookDownloadStatus> downloadStatus;
        std::optional<double> progressPercent;
        std::optional<double> downloadProgress;
        std::optional<BookDownloadStage> downloadStage;
        std::optional<qint64> downloadedBytes;
        std::optional<qint64> totalBytes;
        // Outer empty: keep; inner empty: clear.
        std::optional<std::optional<QString>> lastPageLabel;
        std::optional<bool> contentUnavailable;
    };
    [[nodiscard]] BookEntity copyWith(const Changes& changes) const;
};
