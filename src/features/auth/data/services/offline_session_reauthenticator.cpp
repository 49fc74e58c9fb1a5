/*
 * Brings an offline session back online. start() subscribes once to connectivity changes and to
 * changes of the current session, and each notification calls trigger(), which launches attempt()
 * in the background. attempt() allows one run at a time, and only while ReauthenticateUseCase says
 * it is needed. signInAgain() checks the network, calls the use case, and applies the answer only
 * if the same account is still current. A success replaces the current account, rejected
 * credentials end the session through SessionExpiryCoordinator, and other failures wait for the
 * next trigger.
 */
#include "features/auth/data/services/offline_session_reauthenticator.h"

#include "core/utils/log_categories.h"

#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "core/services/session/session_expiry_coordinator.h"
#include "core/utils/app_logger.h"
#include "core/utils/fire_and_forget.h"
#include "features/auth/domain/failures/auth_failures.h"
#include "features/auth/domain/usecases/reauthenticate_usecase.h"

#include <QDebug>
#include <QPointer>

OfflineSessionReauthenticator::OfflineSessionReauthenticator(
    std::shared_ptr<ReauthenticateUseCase> reauthenticate,
    std::shared_ptr<ConnectivityService> connectivity,
    std::shared_ptr<CurrentSessionService> session,
    std::shared_ptr<SessionExpiryCoordinator> coordinator)
    : m_reauthenticate(std::move(reauthenticate))
    , m_connectivity(std::move(connectivity))
    , m_session(std::move(session))
    , m_coordinator(std::move(coordinator)) {}

OfflineSessionReauthenticator::~OfflineSessionReauthenticator() = default;

void OfflineSessionReauthenticator::start() {
    // A second start() returns here, so the notifications are never connected twice.
    if (m_subscription) {
        return;
    }
    m_subscription = m_connectivity->onStatusChanged();
    // Only a change to online triggers an attempt; going offline is ignored.
    connect(m_subscription.get(), &ConnectivityStream::statusChanged, this, [this](bool online) {
        if (online) {
            trigger();
        }
    });
    connect(m_session.get(), &CurrentSessionService::changed, this,
            &OfflineSessionReauthenticator::trigger);
}

void OfflineSessionReauthenticator::trigger() {
    // Exceptions from attempt() are handled by fireAndForget under this tag.
    fireAndForget(attempt(), QStringLiteral("AUTH/reauth"), QStringLiteral("re-authentication"));
}

QCoro::Task<> OfflineSessionReauthenticator::attempt() {
    // Also keeps the notifications caused by the attempt itself from starting another one.
    if (m_inProgress || !m_reauthenticate->isNeeded()) {
        co_return;
    }
    // While a shared owner exists, this keeps the object alive across the awaits. The QPointer
    // still guards the members afterwards.
    const auto keepAlive = weak_from_this().lock();
    QPointer<OfflineSessionReauthenticator> self(this);
    m_inProgress = true;
    // The error is held so that m_inProgress is reset and attemptFinished is emitted before the
    // exception is rethrown.
    std::exception_ptr error;
    try {
        auto signingIn = signInAgain();
        co_await std::move(signingIn);
    } catch (...) {
        error = std::current_exception();
    }
    // If the object is gone, its members are left untouched.
    if (self) {
        m_inProgress = false;
        Q_EMIT attemptFinished();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<> OfflineSessionReauthenticator::signInAgain() {
    QPointer<OfflineSessionReauthenticator> self(this);
    auto checking = m_connectivity->isOnline();
    const bool online = co_await std::move(checking);
    // Offline, or destroyed meanwhile: nothing is tried until the next trigger.
    if (!self || !online) {
        co_return;
    }
    // The account this attempt is for: when the user signs out, or someone else signs in,
    // before the server answers, the answer is dropped.
    const std::optional<UserAccountEntity> offlineAccount = m_session->currentAccount();
    auto signingIn = m_reauthenticate->call();
    const auto result = co_await std::move(signingIn);
    if (!self) {
        co_return;
    }
    // The same user with a refreshed record is still this session.
    const auto& now = m_session->currentAccount();
    // For example, account id 7 before and after, with refreshed fields, still counts as the same
    // session. A sign-out (no account now) or account id 9 drops the answer.
    if (result.failureAs<SessionChangedFailure>() || !offlineAccount || !now ||
        now->id != offlineAccount->id) {
        qCInfo(lcSession).noquote() << "re-authentication answered after the session ended";
        co_return;
    }
    if (result.isSuccess()) {
        qCInfo(lcSession).noquote() << "the offline session is online again";
        m_session->setCurrentAccount(result.data());
        co_return;
    }
    // Rejected credentials end the session. The coordinator pointer is copied so the awaited call
    // holds its own reference.
    if (rejectsCredentials(result.failure())) {
        // The saved password no longer works: the offline session cannot go on.
        auto coordinator = m_coordinator;
        auto ending = coordinator->handleLocalExpiry();
        co_await std::move(ending);
        co_return;
    }
    // Network, time-out or server failures only log their message; the next trigger tries again.
    qCInfo(lcSession).noquote() << "re-authentication postponed:" << result.failure().message();
}
