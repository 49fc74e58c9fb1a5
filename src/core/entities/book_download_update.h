#pragma once

#include "core/enums/book_download_enums.h"

#include <QMetaType>
#include <QString>

#include <optional>

// One change of a download job, published on the download service's update stream.
struct BookDownloadUpdate {
    QString bookId;
    QString userId;
    // Whole pipeline: transfer 0-0.9, unpacking 0.9, checks and install 0.97, done 1.0.
    double progress = 0.0;
    BookDownloadPhase phase = BookDownloadPhase::running;
    BookDownloadStage stage = BookDownloadStage::downloading;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    std::optional<QString> error;
    bool contentUnavailable = false;

    bool operator==(const BookDownloadUpdate&) const = default;
};

Q_DECLARE_METATYPE(BookDownloadUpdate)
