#pragma once

#include "core/services/storage/secure_token_storage.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

// Passes every call on to another secret store after a turn of the event loop, as a real keyring
// answers, so that calls started together interleave.
class SlowSecretStore : public SecureTokenStorage {
public:
    explicit SlowSecretStore(std::shared_ptr<SecureTokenStorage> inner)
        : m_inner(std::move(inner)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        auto reading = m_inner->read(key);
        co_return co_await std::move(reading);
    }
    QCoro::Task<> write(QString key, QString value) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        auto writing = m_inner->write(key, value);
        co_await std::move(writing);
    }
    QCoro::Task<> remove(QString key) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        auto removing = m_inner->remove(key);
        co_await std::move(removing);
    }

private:
    std::shared_ptr<SecureTokenStorage> m_inner;
};
