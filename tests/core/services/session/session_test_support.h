/*
 * Helpers for session tests. TestGate lets coroutines suspend until the test calls open, and then
 * resumes them all in the order they arrived. GatedSecretStore wraps another SecureTokenStorage:
 * reads and writes go straight through, but each removal first awaits the shared gate when one is
 * set. monaAccount returns the same fixed student account on every call.
 */
#pragma once

#include "core/entities/user_account_model.h"
#include "core/services/storage/secure_token_storage.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// Something a test opens by hand; coroutines that co_await it resume when it opens.
class TestGate {
public:
    struct Awaiter {
        TestGate* gate;
        // Once the gate is open, awaiting it completes at once without suspending.
        [[nodiscard]] bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> waiting) { gate->m_waiting.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] int waiting() const { return static_cast<int>(m_waiting.size()); }
    void open() {
        m_open = true;
        // The waiting list is emptied before anything resumes, so a resumed coroutine cannot
        // change the vector being walked, and waiting() reads 0 afterwards. The gate has no way to
        // close again.
        const auto waiting = std::exchange(m_waiting, {});
        for (auto handle : waiting) {
            handle.resume();
        }
    }
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

// A secret store whose removals wait for a gate, so that an ending stays in progress while the
// test makes more calls.
class GatedSecretStore : public SecureTokenStorage {
public:
    explicit GatedSecretStore(std::shared_ptr<SecureTokenStorage> inner)
        : m_inner(std::move(inner)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override {
        auto reading = m_inner->read(key);
        co_return co_await std::move(reading);
    }
    QCoro::Task<> write(QString key, QString value) override {
        auto writing = m_inner->write(key, value);
        co_await std::move(writing);
    }
    QCoro::Task<> remove(QString key) override {
        // With no gate set, removals run at once.
        if (gate) {
            co_await *gate;
        }
        auto removing = m_inner->remove(key);
        co_await std::move(removing);
    }

    // Shared, so the test keeps its own handle to open the gate while the store holds it.
    std::shared_ptr<TestGate> gate;

private:
    std::shared_ptr<SecureTokenStorage> m_inner;
};

inline UserAccountModel monaAccount() {
    UserAccountModel account;
    account.id = QStringLiteral("1");
    account.fullName = QStringLiteral("Mona Adel");
    account.username = QStringLiteral("mona.adel");
    account.email = QStringLiteral("mona@tallowmere.test");
    account.school = QStringLiteral("Nile Valley School");
    account.role = UserRole::student;
    return account;
}
