/*
 * Decides online status. The OS's connection kinds are believed unless they report none, and only
 * then is the reachability check asked. The service and every stream share one Core, and each
 * coroutine holds its own copy of the shared_ptr so the Core outlives a pending check. A stream
 * queues OS events and resolves them one at a time, runs one queued initial check, and while
 * offline re-checks on a timer. Coroutines re-test a QPointer after each await or emit because the
 * stream may be destroyed meanwhile.
 */
#include "core/services/connectivity/connectivity_service.h"

#include "core/utils/log_categories.h"

#include "core/services/connectivity/server_reachability_probe.h"
#include "core/utils/exception_text.h"

#include <QDebug>
#include <QPointer>

namespace ConnectivityDetail {

// Shared by the service and all its streams; nothing here changes it after construction.
struct Core {
    std::shared_ptr<NetworkStatusSource> source;
    ConnectivityService::ReachabilityCheck check;
    std::shared_ptr<TimerFactory> timers;
    std::chrono::milliseconds interval;
};

namespace {

bool reportsNoConnection(const QList<NetworkStatusSource::ConnectionKind>& kinds) {
    // An empty list counts as no connection, and so does any list that contains none, even next to
    // another kind.
    return kinds.isEmpty() || kinds.contains(NetworkStatusSource::ConnectionKind::none);
}

// The OS is trusted when it reports a connection; only "none" is double-checked with the server.
QCoro::Task<bool> resolve(std::shared_ptr<Core> core,
                          QList<NetworkStatusSource::ConnectionKind> kinds) {
    if (!reportsNoConnection(kinds)) {
        co_return true;
    }
    // The check is called only from here, so the server is probed only when the OS reports no
    // connection.
    auto pending = core->check();
    co_return co_await pending;
}

QCoro::Task<bool> isOnline(std::shared_ptr<Core> core) {
    const auto kinds = core->source->currentKinds();
    auto pending = resolve(core, kinds);
    co_return co_await pending;
}

} // namespace
} // namespace ConnectivityDetail

using ConnectivityDetail::Core;

// ---- ConnectivityStream ------------------------------------------------------------------------

ConnectivityStream::ConnectivityStream(std::shared_ptr<Core> core)
    : m_core(std::move(core))
    , m_recheckTimer(m_core->timers->createTimer()) {
    // Each stream has its own connections to the shared source. Source failures are forwarded
    // straight to errorOccurred.
    connect(m_core->source.get(), &NetworkStatusSource::kindsChanged, this,
            &ConnectivityStream::onKinds);
    connect(m_core->source.get(), &NetworkStatusSource::failed, this,
            &ConnectivityStream::errorOccurred);
    // Queued, so the check starts only after the creator has had a chance to connect. An OS event
    // resolved before it finishes takes precedence through m_osProduced.
    QMetaObject::invokeMethod(
        this, [this] { initialCheck(); }, Qt::QueuedConnection);
}

ConnectivityStream::~ConnectivityStream() {
    // The timer's callback captures this, so it is stopped before the members go away.
    m_recheckTimer->stop();
}

void ConnectivityStream::onKinds(QList<NetworkStatusSource::ConnectionKind> kinds) {
    // Events arriving during a resolve only join the queue. The running resolveEvents drains them
    // in arrival order.
    m_pendingEvents.push_back(std::move(kinds));
    if (!m_resolving) {
        resolveEvents();
    }
}

// One OS event at a time, in order: the next waits until the previous one is resolved.
QCoro::Task<> ConnectivityStream::resolveEvents() {
    QPointer<ConnectivityStream> self(this);
    const auto core = m_core;
    m_resolving = true;
    while (!m_pendingEvents.empty()) {
        auto kinds = std::move(m_pendingEvents.front());
        m_pendingEvents.pop_front();
        std::exception_ptr error;
        bool online = false;
        try {
            auto pending = ConnectivityDetail::resolve(core, std::move(kinds));
            online = co_await pending;
        } catch (...) {
            error = std::current_exception();
        }
        // The stream may have been destroyed during the await. In that case nothing is touched and
        // m_resolving is not reset.
        if (!self) {
            co_return;
        }
        // A failed event is reported and skipped, and the later queued events are still resolved.
        if (error) {
            Q_EMIT errorOccurred(exceptionText(error));
            if (!self) {
                co_return;
            }
            continue;
        }
        // Records that an OS event produced a value, so a slower initial check will not overwrite
        // it.
        m_osProduced = true;
        publish(online);
        if (!self) {
            co_return;
        }
    }
    m_resolving = false;
}

QCoro::Task<> ConnectivityStream::initialCheck() {
    QPointer<ConnectivityStream> self(this);
    const auto core = m_core;
    std::exception_ptr error;
    bool online = false;
    try {
        auto pending = ConnectivityDetail::isOnline(core);
        online = co_await pending;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        Q_EMIT errorOccurred(exceptionText(error));
        co_return;
    }
    // An OS event that was resolved first is newer than this answer.
    if (!m_osProduced) {
        publish(online);
    }
}

void ConnectivityStream::publish(bool online) {
    QPointer<ConnectivityStream> self(this);
    // m_last starts empty, so the first publish always emits.
    if (m_last != online) {
        m_last = online;
        Q_EMIT statusChanged(online);
        if (!self) {
            return; // the listener let go from its handler
        }
    }
    // Every publish resets the timer: it stays stopped when online and is re-armed when offline.
    // Each offline result therefore pushes the next re-check a full interval away.
    m_recheckTimer->stop();
    if (!online) {
        armRecheck();
    }
}

void ConnectivityStream::armRecheck() {
    // The timer is restarted before recheck runs, so a slow check does not delay the next tick.
    // publish(true) stops the chain.
    m_recheckTimer->start(m_core->interval, [this] {
        armRecheck(); // periodic: the next tick is due one interval after this one
        recheck();
    });
}

QCoro::Task<> ConnectivityStream::recheck() {
    QPointer<ConnectivityStream> self(this);
    const auto core = m_core;
    bool online = false;
    try {
        auto pending = ConnectivityDetail::isOnline(core);
        online = co_await pending;
    } catch (const std::exception& e) {
        qCDebug(lcConnectivity).noquote() << "re-check failed:" << e.what();
        co_return;
    }
    // Only an online answer is published. An offline one leaves the status and the running timer
    // as they are.
    if (self && online) {
        publish(true);
    }
}

// ---- ConnectivityService -----------------------------------------------------------------------

ConnectivityService::ConnectivityService(std::shared_ptr<NetworkStatusSource> source,
                                         std::shared_ptr<ServerReachabilityProbe> probe,
                                         std::shared_ptr<TimerFactory> timers,
                                         std::chrono::milliseconds recheckInterval)
    : ConnectivityService(
          std::move(source), [probe = std::move(probe)]() { return probe->isReachable(); },
          std::move(timers), recheckInterval) {}

// A null timer factory falls back to TimerFactory::system(). The interval is stored as given.
ConnectivityService::ConnectivityService(std::shared_ptr<NetworkStatusSource> source,
                                         ReachabilityCheck check,
                                         std::shared_ptr<TimerFactory> timers,
                                         std::chrono::milliseconds recheckInterval)
    : m_core(std::make_shared<Core>(Core{std::move(source), std::move(check),
                                         timers ? std::move(timers) : TimerFactory::system(),
                                         recheckInterval})) {}

ConnectivityService::~ConnectivityService() = default;

QCoro::Task<bool> ConnectivityService::isOnline() {
    // Each call queries afresh and nothing is cached.
    return ConnectivityDetail::isOnline(m_core);
}

std::unique_ptr<ConnectivityStream> ConnectivityService::onStatusChanged() {
    // Each call creates an independent stream with its own subscription and timer, so two
    // listeners check separately.
    return std::unique_ptr<ConnectivityStream>(new ConnectivityStream(m_core));
}
