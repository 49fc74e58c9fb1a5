#pragma once

#include "core/network/timer_factory.h"
#include "core/services/connectivity/network_status_source.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class ServerReachabilityProbe;

namespace ConnectivityDetail {
struct Core;
}

// One listener's view of the online status. It has its own OS subscription and its own re-check
// timer, emits a value only when it differs from the previous one, and stops everything when
// destroyed (that is how a listener cancels). Values start arriving on the next turn of the event
// loop, so connecting right after creation misses nothing.
class ConnectivityStream : public QObject {
    Q_OBJECT
public:
    ~ConnectivityStream() override;

    // The last value emitted, or nothing before the first one.
    [[nodiscard]] std::optional<bool> lastValue() const { return m_last; }

Q_SIGNALS:
    void statusChanged(bool online);
    // The OS status source failed, or a check threw; the stream stays open.
    void errorOccurred(const QString& message);

private:
    friend class ConnectivityService;
    explicit ConnectivityStream(std::shared_ptr<ConnectivityDetail::Core> core);

    void onKinds(QList<NetworkStatusSource::ConnectionKind> kinds);
    QCoro::Task<> resolveEvents();
    QCoro::Task<> initialCheck();
    QCoro::Task<> recheck();
    void publish(bool online);
    void armRecheck();

    std::shared_ptr<ConnectivityDetail::Core> m_core;
    std::unique_ptr<SingleShotTimer> m_recheckTimer;
    std::deque<QList<NetworkStatusSource::ConnectionKind>> m_pendingEvents;
    bool m_resolving = false;
    bool m_osProduced = false;
    std::optional<bool> m_last;
};

// Online means: the OS reports a connection, or, when it reports none, the API server still
// answers the probe. While a stream is offline it re-checks every 30 s, OS event or not.
class ConnectivityService {
public:
    using ReachabilityCheck = std::function<QCoro::Task<bool>()>;

    ConnectivityService(std::shared_ptr<NetworkStatusSource> source,
                        std::shared_ptr<ServerReachabilityProbe> probe,
                        std::shared_ptr<TimerFactory> timers = {},
                        std::chrono::milliseconds recheckInterval = std::chrono::seconds(30));
    ConnectivityService(std::shared_ptr<NetworkStatusSource> source, ReachabilityCheck check,
                        std::shared_ptr<TimerFactory> timers = {},
                        std::chrono::milliseconds recheckInterval = std::chrono::seconds(30));
    virtual ~ConnectivityService();

    // Asks the OS now; only when it reports no connection is the server probed.
    virtual QCoro::Task<bool> isOnline();
    // A new stream for one listener; the caller owns it.
    [[nodiscard]] virtual std::unique_ptr<ConnectivityStream> onStatusChanged();

private:
    std::shared_ptr<ConnectivityDetail::Core> m_core;
};
