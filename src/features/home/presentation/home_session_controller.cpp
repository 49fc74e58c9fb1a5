/*
 * Exposes the signed-in account's display name and role to QML and runs sign-out in the
 * background. The getters read the registry's CurrentSessionService each time they are called; its
 * changed signal is forwarded as this object's changed, and the controller's own signingOut flag
 * raises the same signal, so QML rereads all three properties on either event.
 */
#include "home_session_controller.h"

#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"
#include "core/utils/fire_and_forget.h"
#include "features/auth/domain/usecases/logout_usecase.h"

// The session service is looked up once; because m_session is a QPointer, the getters fall back to
// empty text if that service is destroyed.
HomeSessionController::HomeSessionController(QObject* parent)
    : QObject(parent)
    , m_session(ServiceRegistry::instance().get<CurrentSessionService>().get()) {
    connect(m_session, &CurrentSessionService::changed, this, &HomeSessionController::changed);
}

QString HomeSessionController::accountName() const {
    if (!m_session || !m_session->currentAccount()) {
        return {};
    }
    const UserAccountEntity& account = *m_session->currentAccount();
    // A full name wins; an account whose full name is empty shows its username instead.
    return account.fullName.isEmpty() ? account.username : account.fullName;
}

QString HomeSessionController::roleName() const {
    if (!m_session || !m_session->currentAccount()) {
        return {};
    }
    return UserRoles::name(m_session->currentAccount()->role);
}

void HomeSessionController::signOut() {
    // A second tap while a sign-out is running does nothing.
    if (m_signingOut) {
        return;
    }
    m_signingOut = true;
    Q_EMIT changed();
    // The coroutine gets a QPointer rather than this because the controller may be destroyed
    // before the logout finishes; the flag is then left alone.
    fireAndForget(
        [](QPointer<HomeSessionController> self,
           std::shared_ptr<LogoutUseCase> logout) -> QCoro::Task<> {
            auto running = logout->call();
            co_await std::move(running);
            if (self) {
                self->m_signingOut = false;
                Q_EMIT self->changed();
            }
        }(QPointer<HomeSessionController>(this), ServiceRegistry::instance().get<LogoutUseCase>()),
        QStringLiteral("HOME/session"), QStringLiteral("sign-out"));
}
