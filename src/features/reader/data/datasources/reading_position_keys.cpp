/*
 * Builds per-user storage keys for reading positions. It also moves positions stored under the
 * legacy prefix to the given user's keys, removing each legacy key afterwards.
 */
#include "features/reader/data/datasources/reading_position_keys.h"

#include "core/services/storage/local_storage_service.h"

#include <QStringList>

#include <algorithm>

QString ReadingPositionKeys::key(const QString& userId, const QString& bookId) {
    return prefix + userId + QLatin1Char('_') + bookId;
}

QCoro::Task<> ReadingPositionKeys::migrateLegacy(std::shared_ptr<LocalStorageService> store,
                                                 QString userId) {
    if (!store || userId.isEmpty()) {
        co_return;
    }
    QStringList legacy;
    for (const QString& stored : store->keys()) {
        // The size check skips a key equal to the bare legacy prefix, which has no book id after
        // it.
        if (stored.startsWith(legacyPrefix) && stored.size() > legacyPrefix.size()) {
            legacy.append(stored);
        }
    }
    // Sorting makes the migration run in a fixed key order, whatever order the store lists its
    // keys in.
    std::sort(legacy.begin(), legacy.end());
    for (const QString& old : legacy) {
        const std::optional<QString> page = store->getString(old);
        const QString target = key(userId, old.mid(legacyPrefix.size()));
        // An existing value under the new key wins. The legacy key is removed either way, even
        // when it had no readable value.
        if (page && !store->getString(target)) {
            auto writing = store->setString(target, *page);
            co_await std::move(writing);
        }
        auto removing = store->remove(old);
        co_await std::move(removing);
    }
}
