/*
 * Creates the screen's cubit once QML has set every property of the host, and closes it when the
 * host is destroyed.
 */
#include "registration_cubit_host.h"

#include "core/di/service_registry.h"

RegistrationCubitHost::RegistrationCubitHost(QObject* parent)
    : QObject(parent) {}

RegistrationCubitHost::~RegistrationCubitHost() {
    if (m_cubit) {
        m_cubit->close();
    }
}

void RegistrationCubitHost::setRole(const QString& role) {
    if (role == m_role) {
        return;
    }
    m_role = role;
    Q_EMIT roleChanged();
}

void RegistrationCubitHost::componentComplete() {
    m_cubit = ServiceRegistry::instance().create<RegistrationCubit, UserRole>(
        UserRoles::fromName(m_role));
    // The unique_ptr owns the cubit, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
    Q_EMIT cubitChanged();
}
