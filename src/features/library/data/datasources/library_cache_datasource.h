#pragma once

#include "core/entities/book_entity.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class LocalStorageService;

// The per-user copy of the library kept on the device for offline use.
class LibraryCacheDatasource {
public:
    static constexpr auto booksKeyPrefix = "library_cache_books_";
    static constexpr auto syncedAtKeyPrefix = "library_cache_synced_at_";

    // clock: the time recorded as the last sync (null: the system clock).
    explicit LibraryCacheDatasource(std::shared_ptr<LocalStorageService> storage,
                                    std::function<QDateTime()> clock = {});

    // The cache is used whole or not at all: any damage gives an empty list.
    [[nodiscard]] QList<BookEntity> loadBooks(const QString& userId) const;
    QCoro::Task<> saveBooks(QString userId, QList<BookEntity> books);
    // Rewrites the list only, keeping the time of the last sync with the server.
    QCoro::Task<> updateBooks(QString userId, QList<BookEntity> books);
    [[nodiscard]] std::optional<QDateTime> lastSyncedAt(const QString& userId) const;

    [[nodiscard]] static QString booksKey(const QString& userId);
    [[nodiscard]] static QString syncedAtKey(const QString& userId);

private:
    [[nodiscard]] static QString cacheText(const QList<BookEntity>& books);
    // The text for books, reusing the last one written when the list is the same.
    [[nodiscard]] QString textFor(const QString& key, const QList<BookEntity>& books);
    // Queues the list's write unless the store already holds that very text (most loads bring
    // back the list already cached: it is neither written nor synced to the disk again).
    [[nodiscard]] QCoro::Task<bool> writeBooks(const QString& userId,
                                               const QList<BookEntity>& books);

    struct Written {
        QString key;
        QList<BookEntity> books;
        QString text;
    };

    std::shared_ptr<LocalStorageService> m_storage;
    std::function<QDateTime()> m_clock;
    // The last list written: shares its data with the store's copy while that is unchanged.
    Written m_written;
};
