#pragma once

#include "core/entities/book_download_update.h"
#include "core/network/http_types.h"

#include <QCryptographicHash>
#include <QString>

#include <memory>
#include <optional>

// One running (or paused) download of one book for one user, as the download service's job
// table and the package transfer share it. Touched only on the service's thread.
struct DownloadJob {
    QString bookId;
    QString userId;
    QString key;
    std::shared_ptr<CancelToken> cancellation = std::make_shared<CancelToken>();
    std::optional<QString> bookVersion;
    bool paused = false;
    bool cancelled = false;
    double progress = 0.0;
    BookDownloadPhase phase = BookDownloadPhase::running;
    BookDownloadStage stage = BookDownloadStage::downloading;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    qint64 receivedThisAttempt = 0;
    qint64 lastProgressStep = -1;
    BookDownloadUpdate lastUpdate;
    // SHA-256 of the first hashedBytes bytes of the package, kept while the body arrives.
    std::shared_ptr<QCryptographicHash> hash =
        std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
    qint64 hashedBytes = 0;
};
