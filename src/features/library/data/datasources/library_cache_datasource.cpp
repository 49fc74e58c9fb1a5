/*
 * Keeps each user's book list on the device as one JSON text under a key built from a prefix and
 * the user id, with the time of the last server sync under a second key. loadBooks parses that
 * text through BookModel::fromCacheJson; saveBooks writes the list and the current time,
 * updateBooks the list alone. Both go through writeBooks, which skips the storage write when the
 * stored text already equals the new text. textFor remembers the last serialised list so an
 * unchanged list is not serialised again.
 */
#include "features/library/data/datasources/library_cache_datasource.h"

#include "core/services/storage/local_storage_service.h"
#include "core/utils/json.h"
#include "features/library/data/models/book_model.h"

namespace {

// An already finished task reporting success, standing in for a write that was skipped.
QCoro::Task<bool> nothingToWrite() {
    co_return true;
}

} // namespace

LibraryCacheDatasource::LibraryCacheDatasource(std::shared_ptr<LocalStorageService> storage,
                                               std::function<QDateTime()> clock)
    : m_storage(std::move(storage))
    , m_clock(std::move(clock)) {
    // A null clock falls back to the system's local time.
    if (!m_clock) {
        m_clock = [] { return QDateTime::currentDateTime(); };
    }
}

// For example user id "42" gives "library_cache_books_42".
QString LibraryCacheDatasource::booksKey(const QString& userId) {
    return QString::fromLatin1(booksKeyPrefix) + userId;
}

QString LibraryCacheDatasource::syncedAtKey(const QString& userId) {
    return QString::fromLatin1(syncedAtKeyPrefix) + userId;
}

QList<BookEntity> LibraryCacheDatasource::loadBooks(const QString& userId) const {
    const auto text = m_storage->getString(booksKey(userId));
    if (!text) {
        return {};
    }
    // fromCacheJson throws BookCacheFormatError on a missing key or wrong type; catching it here
    // makes one bad book empty the whole result.
    try {
        const Json value = JsonText::parse(text->toUtf8());
        // A discarded value (a parse that failed without throwing) or any non-array top level also
        // gives an empty list.
        if (value.is_discarded() || !value.is_array()) {
            return {};
        }
        QList<BookEntity> books;
        books.reserve(static_cast<qsizetype>(value.size()));
        for (const Json& item : value) {
            // Array items that are not objects are skipped rather than failing the load.
            if (item.is_object()) {
                books.append(BookModel::fromCacheJson(item));
            }
        }
        return books;
    } catch (const std::exception&) {
        return {};
    }
}

QString LibraryCacheDatasource::cacheText(const QList<BookEntity>& books) {
    Json array = Json::array();
    for (const BookEntity& book : books) {
        array.push_back(BookModel::toCacheJson(book));
    }
    return JsonText::toQString(array.dump());
}

QString LibraryCacheDatasource::textFor(const QString& key, const QList<BookEntity>& books) {
    // Reuse needs both the same key and an equal list, so the same books for another user are
    // serialised again.
    if (m_written.key == key && m_written.books == books) {
        return m_written.text;
    }
    QString text = cacheText(books);
    // The remembered list is a QList copy kept for the next comparison.
    m_written = {key, books, text};
    return text;
}

QCoro::Task<bool> LibraryCacheDatasource::writeBooks(const QString& userId,
                                                     const QList<BookEntity>& books) {
    const QString key = booksKey(userId);
    QString text = textFor(key, books);
    // The stored text is read back and compared; only a difference leads to a setString call.
    if (const auto stored = m_storage->getString(key); stored && *stored == text) {
        return nothingToWrite();
    }
    return m_storage->setString(key, std::move(text));
}

QCoro::Task<> LibraryCacheDatasource::saveBooks(QString userId, QList<BookEntity> books) {
    // The data source may not outlive the awaits below in a test; keep what is needed.
    auto storage = m_storage;
    auto clock = m_clock;
    // Both writes are queued at once: the store keeps their order, and the second does not wait
    // for the first one's trip to the disk.
    auto writingBooks = writeBooks(userId, books);
    // Written with milliseconds and no time zone, which lastSyncedAt reads back with
    // Qt::ISODateWithMs as local time.
    const QString now = clock().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    auto writingTime = storage->setString(syncedAtKey(userId), now);
    // Both tasks were started above; awaiting them in turn only waits for their completion.
    co_await std::move(writingBooks);
    co_await std::move(writingTime);
}

QCoro::Task<> LibraryCacheDatasource::updateBooks(QString userId, QList<BookEntity> books) {
    // The synced-at key is left untouched, so lastSyncedAt keeps reporting the last full save.
    auto writing = writeBooks(userId, books);
    co_await std::move(writing);
}

std::optional<QDateTime> LibraryCacheDatasource::lastSyncedAt(const QString& userId) const {
    const auto text = m_storage->getString(syncedAtKey(userId));
    if (!text) {
        return std::nullopt;
    }
    // Text without milliseconds is retried as plain ISODate; anything neither form parses gives
    // nullopt.
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        parsed = QDateTime::fromString(*text, Qt::ISODate);
    }
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed;
}
