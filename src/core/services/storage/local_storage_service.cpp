/*
 * Iterates over a snapshot from keys(), so the removals cannot disturb the loop. The false result
 * of a failed removal is ignored.
 */
#include "core/services/storage/local_storage_service.h"

QCoro::Task<> LocalStorageService::removeWhere(std::function<bool(const QString&)> test) {
    const QSet<QString> snapshot = keys();
    for (const QString& key : snapshot) {
        if (test(key)) {
            co_await remove(key);
        }
    }
}
