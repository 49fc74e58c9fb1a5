#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A single-shot timer whose clock can be replaced: network time-outs and the connectivity
// re-check run on it, so tests drive them by advancing a manual clock instead of waiting.
class SingleShotTimer {
public:
    virtual ~SingleShotTimer() = default;
    // (Re)starts the timer; a running one is restarted with the new interval and callback.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<SingleShotTimer> createTimer() = 0;

    // The process-wide factory over QTimer (event loop of the calling thread).
    [[nodiscard]] static std::shared_ptr<TimerFactory> system();
};

// Timers on a clock that only moves when advance() is called. Callbacks run inside advance(),
// in order of their due time; a callback may start or stop timers, including itself.
class ManualTimerFactory : public TimerFactory {
public:
    ManualTimerFactory();
    ~ManualTimerFactory() override;

    [[nodiscard]] std::unique_ptr<SingleShotTimer> createTimer() override;

    void advance(std::chrono::milliseconds by);
    [[nodiscard]] std::chrono::milliseconds now() const;
    // Intervals of the running timers, so a test can wait until a given time-out is armed.
    [[nodiscard]] std::vector<std::chrono::milliseconds> activeIntervals() const;
    [[nodiscard]] bool hasActive(std::chrono::milliseconds interval) const;

    struct Clock;

private:
    std::shared_ptr<Clock> m_clock;
};
