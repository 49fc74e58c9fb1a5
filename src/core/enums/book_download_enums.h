#pragma once

#include <QString>

#include <optional>

// Local download state of a book; the name is what the library cache stores.
enum class BookDownloadStatus { notDownloaded, downloading, downloaded, failed };

// Stage of a running download, reported in this order.
enum class BookDownloadStage { downloading, extracting, verifying };

// Phase of a download job as published on the update stream.
enum class BookDownloadPhase { running, paused, completed, failed };

[[nodiscard]] QString bookDownloadStatusName(BookDownloadStatus status);
// Unknown or missing names read as notDownloaded.
[[nodiscard]] BookDownloadStatus bookDownloadStatusFromName(const QString& name);
[[nodiscard]] QString bookDownloadStageName(BookDownloadStage stage);
[[nodiscard]] QString bookDownloadPhaseName(BookDownloadPhase phase);
