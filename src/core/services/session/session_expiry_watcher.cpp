/*
 * Ends a remembered session that went stale while the application was away, checking only when the
 * application becomes active again. start() connects the lifecycle source's stateChanged signal so
 * that each change launches onApplicationStateChanged as a detached task. That task asks the
 * stored session store whether a token is held and stale, and if so hands the ending to the
 * coordinator and waits for it. Nothing is checked until start() has run; if no source was given,
 * a Qt-application source is created at that point.
 */
#include "core/services/session/session_expiry_watcher.h"

#include "core/utils/log_categories.h"

#include "core/services/session/application_state_source.h"
#include "core/services/session/session_expiry_coordinator.h"
#include "core/services/session/stored_session_store.h"
#include "core/utils/fire_and_forget.h"

#include <QDebug>

SessionExpiryWatcher::SessionExpiryWatcher(std::shared_ptr<StoredSessionStore> local,
                                           std::shared_ptr<SessionExpiryCoordinator> coordinator,
                                           std::shared_ptr<ApplicationStateSource> lifecycle)
    : m_local(std::move(local))
    , m_coordinator(std::move(coordinator))
    , m_lifecycle(std::move(lifecycle)) {}

SessionExpiryWatcher::~SessionExpiryWatcher() = default;

void SessionExpiryWatcher::start() {
    // A second connection would run the check twice on every resume.
    if (m_started) {
        return;
    }
    m_started = true;
    if (!m_lifecycle) {
        m_lifecycle = std::make_shared<QtApplicationStateSource>();
    }
    // Passing this as the context ends the connection when the watcher is destroyed, so the lambda
    // does not outlive it.
    connect(m_lifecycle.get(), &ApplicationStateSource::stateChanged, this,
            [this](Qt::ApplicationState state) {
                fireAndForget(onApplicationStateChanged(state), QStringLiteral("SESSION/watcher"),
                              QStringLiteral("session expiry check"));
            });
}

QCoro::Task<> SessionExpiryWatcher::onApplicationStateChanged(Qt::ApplicationState state) {
    // Every state other than active returns at once; only a resume triggers a check.
    if (state != Qt::ApplicationActive) {
        co_return;
    }
    // Both conditions must hold: with no token held, there is nothing that can be stale.
    if (!m_local->hasSession() || !m_local->isPersistedSessionStale()) {
        co_return;
    }
    qCInfo(lcSession).noquote() << "the remembered session ran out while the app was away";
    // The coordinator outlives this call even if the watcher does not.
    auto coordinator = m_coordinator;
    auto ending = coordinator->handleLocalExpiry();
    co_await std::move(ending);
}
