/*
 * Ends an expired session in three steps: it clears the stored session, marks the in-memory
 * account expired, then clears the session state that is not kept per user. A store failure is
 * logged and the ending continues. m_ending makes overlapping calls wait on sessionEnded instead
 * of running the steps again. handleUnauthorized starts an ending without waiting, while
 * handleLocalExpiry awaits it.
 */
#include "core/services/session/session_expiry_coordinator.h"

#include "core/utils/log_categories.h"

#include "core/services/current_session_service.h"
#include "core/services/session/stored_session_store.h"
#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"
#include "core/utils/fire_and_forget.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>

namespace {

const QString logTag = QStringLiteral("SESSION/expiry");

} // namespace

SessionExpiryCoordinator::SessionExpiryCoordinator(std::shared_ptr<StoredSessionStore> local,
                                                   std::shared_ptr<CurrentSessionService> session,
                                                   std::shared_ptr<LocalStorageService> localStore,
                                                   SessionCleanupHooks cleanup)
    : m_local(std::move(local))
    , m_session(std::move(session))
    , m_localStore(std::move(localStore))
    , m_cleanup(std::move(cleanup)) {}

SessionExpiryCoordinator::~SessionExpiryCoordinator() = default;

void SessionExpiryCoordinator::handleUnauthorized() {
    if (!m_session->hasAccount()) {
        return;
    }
    fireAndForget(endSession(), logTag, QStringLiteral("ending the session"));
}

QCoro::Task<> SessionExpiryCoordinator::handleLocalExpiry() {
    auto ending = endSession();
    co_await std::move(ending);
}

QCoro::Task<> SessionExpiryCoordinator::endSession() {
    // Kept alive until the ending is over, even if its owner lets go meanwhile.
    const auto keepAlive = weak_from_this().lock();
    // keepAlive is null when no shared_ptr owns the object; the QPointer then lets the ending stop
    // if the object is destroyed during an await.
    QPointer<SessionExpiryCoordinator> self(this);
    if (m_ending) {
        co_await qCoro(this, &SessionExpiryCoordinator::sessionEnded);
        co_return;
    }
    m_ending = true;
    qCInfo(lcSession).noquote() << "the session has expired; signing out";

    // The in-memory session is forgotten before any store is touched, so a store that fails
    // still leaves the user signed out; the failure is logged and the ending goes on.
    try {
        auto clearing = m_local->clear();
        co_await std::move(clearing);
    } catch (...) {
        AppLogger::e(QStringLiteral("stored session not removed"),
                     exceptionText(std::current_exception()), {}, logTag);
    }
    // The object may be gone after each await; nothing more is touched or emitted then.
    if (!self) {
        co_return;
    }
    m_session->expire();
    try {
        auto cleaning = clearNonNamespacedSessionState(m_localStore, m_cleanup);
        co_await std::move(cleaning);
    } catch (...) {
        AppLogger::e(QStringLiteral("session state not cleared"),
                     exceptionText(std::current_exception()), {}, logTag);
    }
    if (!self) {
        co_return;
    }
    // Cleared before the signal, so a waiter resumed by it sees no ending in progress.
    m_ending = false;
    Q_EMIT sessionEnded();
}
