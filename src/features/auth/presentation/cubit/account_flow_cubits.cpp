/*
 * Builds each registration, location and password reset state holder from the service registry and
 * hands it to the owner that QML passes in.
 */
#include "account_flow_cubits.h"

#include "core/di/service_registry.h"
#include "locations_cubit.h"
#include "password_reset_cubit.h"
#include "registration_cubit.h"

namespace {
// Takes the object from the unique_ptr, makes `owner` its Qt parent so it is deleted with the
// owner, and sets C++ ownership so QML's garbage collector leaves it alone once it is returned to
// QML.
template <class T> T* adopted(std::unique_ptr<T> made, QObject* owner) {
    T* cubit = made.release();
    cubit->setParent(owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    return cubit;
}
} // namespace

RegistrationCubit* AccountFlowCubits::createRegistrationCubit(const QString& role, QObject* owner) {
    return adopted(
        ServiceRegistry::instance().create<RegistrationCubit, UserRole>(UserRoles::fromName(role)),
        owner);
}

LocationsCubit* AccountFlowCubits::createLocationsCubit(QObject* owner) {
    return adopted(ServiceRegistry::instance().create<LocationsCubit>(), owner);
}

PasswordResetCubit* AccountFlowCubits::createPasswordResetCubit(QObject* owner) {
    return adopted(ServiceRegistry::instance().create<PasswordResetCubit>(), owner);
}
