#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>
#include <utility>

// Lets coroutines on the UI thread take turns: each read-modify-write of a stored value holds
// the lock across its awaits, so two of them never interleave and lose one another's change.
// Waiters are resumed in arrival order, from the event loop.
class AsyncSerialLock {
public:
    class Guard {
    public:
        explicit Guard(AsyncSerialLock* lock)
            : m_lock(lock) {}
        Guard(Guard&& other) noexcept
            : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (m_lock) {
                m_lock->release();
            }
        }

    private:
        AsyncSerialLock* m_lock;
    };

    class Awaiter {
    public:
        explicit Awaiter(AsyncSerialLock* lock)
            : m_lock(lock) {}
        bool await_ready() noexcept {
            if (!m_lock->m_held) {
                m_lock->m_held = true;
                return true;
            }
            return false;
        }
        void await_suspend(std::coroutine_handle<> handle) { m_lock->m_waiters.push_back(handle); }
        Guard await_resume() noexcept { return Guard(m_lock); }

    private:
        AsyncSerialLock* m_lock;
    };

    // co_await lock.acquire() yields a guard that releases the lock when it goes out of scope.
    [[nodiscard]] Awaiter acquire() { return Awaiter(this); }
    [[nodiscard]] bool isHeld() const { return m_held; }

private:
    void release() {
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // The lock passes straight to the next waiter; it resumes from the event loop so that
        // the releasing coroutine finishes first.
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};
