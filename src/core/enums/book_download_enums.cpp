/*
 * Maps the download enums to and from the text names stored in the library cache and used on the
 * update stream; each name is the enumerator's own spelling.
 */
#include "core/enums/book_download_enums.h"

QString bookDownloadStatusName(BookDownloadStatus status) {
    switch (status) {
    case BookDownloadStatus::notDownloaded:
        return QStringLiteral("notDownloaded");
    case BookDownloadStatus::downloading:
        return QStringLiteral("downloading");
    case BookDownloadStatus::downloaded:
        return QStringLiteral("downloaded");
    case BookDownloadStatus::failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the listed enumerators, which then prints as the first one.
    return QStringLiteral("notDownloaded");
}

BookDownloadStatus bookDownloadStatusFromName(const QString& name) {
    // Tries the four statuses in turn against bookDownloadStatusName, so names compare exactly and
    // case-sensitively: "Downloaded" reads as notDownloaded.
    for (auto status : {BookDownloadStatus::notDownloaded, BookDownloadStatus::downloading,
                        BookDownloadStatus::downloaded, BookDownloadStatus::failed}) {
        if (bookDownloadStatusName(status) == name) {
            return status;
        }
    }
    return BookDownloadStatus::notDownloaded;
}

QString bookDownloadStageName(BookDownloadStage stage) {
    switch (stage) {
    case BookDownloadStage::downloading:
        return QStringLiteral("downloading");
    case BookDownloadStage::extracting:
        return QStringLiteral("extracting");
    case BookDownloadStage::verifying:
        return QStringLiteral("verifying");
    }
    // Same fallback to the first enumerator as for the status name.
    return QStringLiteral("downloading");
}

QString bookDownloadPhaseName(BookDownloadPhase phase) {
    switch (phase) {
    case BookDownloadPhase::running:
        return QStringLiteral("running");
    case BookDownloadPhase::paused:
        return QStringLiteral("paused");
    case BookDownloadPhase::completed:
        return QStringLiteral("completed");
    case BookDownloadPhase::failed:
        return QStringLiteral("failed");
    }
    // A phase value outside the four listed also prints as the first one, "running".
    return QStringLiteral("running");
}
