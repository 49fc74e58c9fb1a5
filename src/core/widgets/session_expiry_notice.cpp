/*
 * Connects at construction to the registry's CurrentSessionService, when one is registered, and
 * checks its expired flag again on each changed signal. An expiry is acknowledged on the service
 * at once, and `expired` is emitted through a queued call, so QML hears of it only after the
 * current event has finished.
 */
#include "core/widgets/session_expiry_notice.h"

#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"

SessionExpiryNotice::SessionExpiryNotice(QObject* parent)
    : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<CurrentSessionService>()) {
        setSession(registry.get<CurrentSessionService>().get());
    }
}

SessionExpiryNotice::~SessionExpiryNotice() = default;

void SessionExpiryNotice::setSession(CurrentSessionService* session) {
    if (m_session) {
        // Drops every connection from the old session to this object, so a replaced session can no
        // longer call check.
        disconnect(m_session, nullptr, this, nullptr);
    }
    m_session = session;
    if (m_session) {
        connect(m_session, &CurrentSessionService::changed, this, &SessionExpiryNotice::check);
        check();
    }
}

void SessionExpiryNotice::check() {
    if (!m_session || !m_session->sessionExpired()) {
        return;
    }
    // Acknowledged now, so a later notification of the same expiry shows nothing.
    m_session->acknowledgeExpiry();
    QMetaObject::invokeMethod(this, &SessionExpiryNotice::expired, Qt::QueuedConnection);
}
