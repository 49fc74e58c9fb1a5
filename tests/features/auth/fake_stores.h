/*
 * In-memory stores for the accounts tests: FakeLocalStorage is a plain string map, and
 * FakeSecretStore is a map whose reads or writes can be made to throw SecureStorageError through
 * two flags. ManualClock hands out a clock function that reads a time the test sets directly.
 */
#pragma once

#include "core/services/storage/local_storage_service.h"
#include "core/services/storage/secure_token_storage.h"
#include "core/utils/session_lifetime.h"

#include <QMap>
#include <QStringList>

// In-memory stand-ins for the two stores, with switches to make the secret store fail.
class FakeLocalStorage : public LocalStorageService {
public:
    [[nodiscard]] std::optional<QString> getString(const QString& key) const override {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<bool> setString(QString key, QString value) override {
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override {
        values.remove(key);
        co_return true;
    }
    [[nodiscard]] QSet<QString> keys() const override {
        const QStringList list = values.keys();
        return {list.begin(), list.end()};
    }

    QMap<QString, QString> values;
};

class FakeSecretStore : public SecureTokenStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // With failReads set, every read throws, whatever the key.
        if (failReads) {
            throw SecureStorageError("secret store locked");
        }
        const auto it = values.constFind(key);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override {
        if (failWrites) {
            throw SecureStorageError("secret store locked");
        }
        // Counts only writes that got through; a failed write or a remove never raises it.
        ++writes;
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        // Removing counts as a write, so failWrites blocks it as well.
        if (failWrites) {
            throw SecureStorageError("secret store locked");
        }
        values.remove(key);
        co_return;
    }

    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    int writes = 0;
};

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now;
    [[nodiscard]] LocalClock function() {
        // The function captures this, so the clock must outlive whatever holds the function, and a
        // later change to now shows up on the next call.
        return [this] { return now; };
    }
};
