/*
 * Gives the reset screen a registry-built cubit, kept from QML ownership and closed before the
 * unique_ptr deletes it.
 */
#include "password_reset_cubit_host.h"

#include "core/di/service_registry.h"

PasswordResetCubitHost::PasswordResetCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<PasswordResetCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
}

PasswordResetCubitHost::~PasswordResetCubitHost() {
    m_cubit->close();
}
