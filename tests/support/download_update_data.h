#pragma once

#include "core/entities/book_download_update.h"

// A download update of user "1" for the state-holder tests: mid-extraction, 300 of 1000 bytes,
// content unavailable only when it failed.
inline BookDownloadUpdate downloadUpdate(const QString& id, BookDownloadPhase phase,
                                         double progress = 0.5) {
    BookDownloadUpdate u;
    u.bookId = id;
    u.userId = QStringLiteral("1");
    u.phase = phase;
    u.progress = progress;
    u.stage = BookDownloadStage::extracting;
    u.downloadedBytes = 300;
    u.totalBytes = 1000;
    u.contentUnavailable = phase == BookDownloadPhase::failed;
    return u;
}
