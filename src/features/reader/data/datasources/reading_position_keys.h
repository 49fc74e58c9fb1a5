#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class LocalStorageService;

// Where reading positions live in the key-value store: "reader_position_" + user id + "_" +
// book id, the page as decimal text. Kept per user so that sign-out leaves them for the next
// sign-in and users of one device never share a place in a book.
namespace ReadingPositionKeys {

inline const QString prefix = QStringLiteral("reader_position_");
// Positions saved before they were kept per user: "reader_progress_" + book id.
inline const QString legacyPrefix = QStringLiteral("reader_progress_");

[[nodiscard]] QString key(const QString& userId, const QString& bookId);

// Gives every position of the old form to `userId` (a position the user already has wins) and
// removes the old keys, so they go to the first user who signs in after the upgrade.
QCoro::Task<> migrateLegacy(std::shared_ptr<LocalStorageService> store, QString userId);

} // namespace ReadingPositionKeys
