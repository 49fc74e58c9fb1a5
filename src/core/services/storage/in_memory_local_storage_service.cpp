/*
 * Keeps every value in a hash. Each write or removal completes within its task and reports true,
 * unless the fail flag is set, in which case nothing changes and false comes back. The persistent
 * flag is only reported, never acted on.
 */
#include "core/services/storage/in_memory_local_storage_service.h"

InMemoryLocalStorageService::InMemoryLocalStorageService(QHash<QString, QString> initial,
                                                         bool persistent)
    : m_values(std::move(initial))
    , m_persistent(persistent) {}

std::optional<QString> InMemoryLocalStorageService::getString(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

QCoro::Task<bool> InMemoryLocalStorageService::setString(QString key, QString value) {
    // The flag is checked before any change, so a refused write leaves the earlier value in place.
    if (m_failWrites) {
        co_return false;
    }
    m_values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> InMemoryLocalStorageService::remove(QString key) {
    if (m_failWrites) {
        co_return false;
    }
    m_values.remove(key);
    co_return true;
}

QSet<QString> InMemoryLocalStorageService::keys() const {
    return QSet<QString>(m_values.keyBegin(), m_values.keyEnd());
}
