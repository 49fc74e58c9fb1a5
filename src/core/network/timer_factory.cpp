/*
 * Provides two SingleShotTimer implementations: one over QTimer, and a manual one whose timers all
 * register in a Clock shared by the factory and its timers. advance() repeatedly picks the
 * earliest active timer due by the target time, moves the clock to that due time, deactivates the
 * timer and runs its callback, then scans again. Because it scans again, timers that callbacks
 * start within the window fire in the same call. Each timer removes itself from the Clock when
 * destroyed, and shared ownership of the Clock lets timers outlive their factory.
 */
#include "core/network/timer_factory.h"

#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

class QtSingleShotTimer final : public SingleShotTimer {
public:
    QtSingleShotTimer() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Copied first: the callback may restart or destroy this timer.
            auto callback = m_callback;
            if (callback) {
                callback();
            }
        });
    }

    // Replaces the callback; QTimer::start restarts a timer that is already running.
    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override {
        m_callback = std::move(onTimeout);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    [[nodiscard]] bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

class QtTimerFactory final : public TimerFactory {
public:
    [[nodiscard]] std::unique_ptr<SingleShotTimer> createTimer() override {
        return std::make_unique<QtSingleShotTimer>();
    }
};

} // namespace

std::shared_ptr<TimerFactory> TimerFactory::system() {
    // A function-local static is built once, on the first call, so every caller shares one
    // factory.
    static const std::shared_ptr<TimerFactory> factory = std::make_shared<QtTimerFactory>();
    return factory;
}

class ManualSingleShotTimer;

struct ManualTimerFactory::Clock {
    std::chrono::milliseconds now{0};
    // Raw pointers stay valid because each timer erases itself from this list in its destructor.
    std::vector<ManualSingleShotTimer*> timers;
    // Breaks ties between timers due at the same moment, so the one started first fires first.
    quint64 nextSequence = 0;
};

class ManualSingleShotTimer final : public SingleShotTimer {
public:
    explicit ManualSingleShotTimer(std::shared_ptr<ManualTimerFactory::Clock> clock)
        : m_clock(std::move(clock)) {
        m_clock->timers.push_back(this);
    }
    ~ManualSingleShotTimer() override {
        auto& list = m_clock->timers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override {
        m_interval = interval;
        // Due time is counted from the clock's current time: at now = 100 ms, start(50 ms) is due
        // at 150 ms.
        m_due = m_clock->now + interval;
        // A restart takes a fresh sequence, so the timer queues behind others already due at the
        // same time.
        m_sequence = m_clock->nextSequence++;
        m_callback = std::move(onTimeout);
        m_active = true;
    }
    void stop() override { m_active = false; }
    [[nodiscard]] bool isActive() const override { return m_active; }

    bool m_active = false;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_due{0};
    quint64 m_sequence = 0;
    std::function<void()> m_callback;

private:
    std::shared_ptr<ManualTimerFactory::Clock> m_clock;
};

ManualTimerFactory::ManualTimerFactory()
    : m_clock(std::make_shared<Clock>()) {}

ManualTimerFactory::~ManualTimerFactory() = default;

std::unique_ptr<SingleShotTimer> ManualTimerFactory::createTimer() {
    return std::make_unique<ManualSingleShotTimer>(m_clock);
}

void ManualTimerFactory::advance(std::chrono::milliseconds by) {
    // The target is fixed up front; a timer a callback starts past the target waits for a later
    // advance().
    const auto target = m_clock->now + by;
    // The list is scanned again after every callback, because callbacks may create or destroy
    // timers.
    for (;;) {
        ManualSingleShotTimer* next = nullptr;
        for (auto* timer : m_clock->timers) {
            if (!timer->m_active || timer->m_due > target) {
                continue;
            }
            // With timers due at 30 (seq 2), 30 (seq 1) and 50, and a target of 60, the order is
            // seq 1, then seq 2, then the one at 50.
            if (next == nullptr || timer->m_due < next->m_due ||
                (timer->m_due == next->m_due && timer->m_sequence < next->m_sequence)) {
                next = timer;
            }
        }
        if (next == nullptr) {
            break;
        }
        // The clock never moves backwards.
        m_clock->now = std::max(m_clock->now, next->m_due);
        // The timer is cleared before its callback runs, so a restart from inside the callback
        // stays active.
        next->m_active = false;
        auto callback = next->m_callback; // the timer may be destroyed by its own callback
        if (callback) {
            callback();
        }
    }
    // The clock ends exactly on the target, whether or not any timer fired.
    m_clock->now = target;
}

std::chrono::milliseconds ManualTimerFactory::now() const {
    return m_clock->now;
}

std::vector<std::chrono::milliseconds> ManualTimerFactory::activeIntervals() const {
    std::vector<std::chrono::milliseconds> result;
    // Lists only active timers, in the order they were created.
    for (const auto* timer : m_clock->timers) {
        if (timer->m_active) {
            result.push_back(timer->m_interval);
        }
    }
    return result;
}

bool ManualTimerFactory::hasActive(std::chrono::milliseconds interval) const {
    const auto list = activeIntervals();
    return std::find(list.begin(), list.end(), interval) != list.end();
}
