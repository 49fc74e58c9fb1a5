/*
 * Gives QML new cubits from the service registry. Each one is released from its unique_ptr and
 * parented to the owner, so Qt deletes it with the owner. It is also marked C++-owned, so the QML
 * collector does not delete it as well. currentUserId falls back to "guest" when no account is
 * signed in.
 */
#include "features/library/presentation/cubit/library_cubit_factory.h"

#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"
#include "features/library/presentation/cubit/access_code_cubit.h"
#include "features/library/presentation/cubit/library_cubit.h"

LibraryCubit* LibraryCubitFactory::createLibraryCubit(QObject* owner) {
    LibraryCubit* cubit = ServiceRegistry::instance().create<LibraryCubit>().release();
    cubit->setParent(owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    return cubit;
}

AccessCodeCubit* LibraryCubitFactory::createAccessCodeCubit(QObject* owner) {
    AccessCodeCubit* cubit = ServiceRegistry::instance().create<AccessCodeCubit>().release();
    cubit->setParent(owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    return cubit;
}

QString LibraryCubitFactory::currentUserId() const {
    const auto& account =
        ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
    return account ? account->id : QStringLiteral("guest");
}
