#include "features/app_update/presentation/app_update_cubit_factory.h"

#include "core/di/service_registry.h"
#include "features/app_update/presentation/app_update_cubit.h"

AppUpdateCubit* AppUpdateCubitFactory::createStarted(QObject* owner) {
    AppUpdateCubit* cubit = ServiceRegistry::instance().create<AppUpdateCubit>().release();
    cubit->setParent(owner);
    QQmlEngine::setObjectOwnership(cubit, QQmlEngine::CppOwnership);
    // Right after creation, so the check runs once per process, at start-up.
    cubit->startCheck();
    return cubit;
}
