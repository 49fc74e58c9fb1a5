#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The key-value store of everything that is not secret. Reads are synchronous from an
// in-memory copy and always see the latest write; writes reach the disk asynchronously.
// Keys are stored exactly as given: callers put the user id into the key themselves.
class LocalStorageService {
public:
    virtual ~LocalStorageService() = default;

    [[nodiscard]] virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual QCoro::Task<bool> setString(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
    [[nodiscard]] virtual QSet<QString> keys() const = 0;
    // False when the store could not be opened and this run keeps its values in memory only.
    [[nodiscard]] virtual bool isPersistent() const { return true; }

    // Removes, one after another, every key of a snapshot taken first that passes the test.
    QCoro::Task<> removeWhere(std::function<bool(const QString&)> test);
};
