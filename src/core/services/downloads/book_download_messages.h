/*
 * Fixed texts that the user reads when a download fails, each an inline constant so every file
 * that includes this header shares one instance. The install and transfer code throw several of
 * them inside BookAssetDownloadException, whose message reaches the user unchanged.
 */
#pragma once

#include <QString>

// What the user reads when a download fails; shown on the book's card.
namespace BookDownloadMessages {

inline const QString noOfflineVersion =
    QStringLiteral("This book has no offline version to download.");
inline const QString emptyPackage = QStringLiteral("The book package came back empty.");
inline const QString interrupted =
    QStringLiteral("The download was interrupted. Try again to resume it.");
inline const QString incompleteCleared = QStringLiteral(
    "The saved download was incomplete and has been cleared. Try downloading again.");
inline const QString noData = QStringLiteral("This book has no data available right now.");
inline const QString connectionFailed =
    QStringLiteral("Download failed. Check your connection and try again.");
inline const QString cannotDownload = QStringLiteral("This book can't be downloaded.");
inline const QString refused = QStringLiteral("The server refused the download. Please try again.");
// Chosen when a body that fails the package check has an HTML content type or its printable start
// begins with '<'.
inline const QString webPage =
    QStringLiteral("The server returned a web page instead of the book file. "
                   "Sign in again, then retry the download.");
// Used when the body fails the package check without looking like HTML, and when a fresh 206
// response's range does not start at byte zero.
inline const QString notValidFile =
    QStringLiteral("The downloaded book package is not a valid file. "
                   "Please retry.");
// Thrown by promote whenever the old copy cannot be cleared or moved aside, or the unpacked folder
// cannot be moved in.
inline const QString closeTheBook =
    QStringLiteral("Close the book if it is open, then try downloading again.");

} // namespace BookDownloadMessages
