/*
 * Creates the cubit, keeps QML from ever deleting it, starts its check at once, and closes it
 * before the unique_ptr destroys it.
 */
#include "app_update_cubit_host.h"

#include "core/di/service_registry.h"

AppUpdateCubitHost::AppUpdateCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<AppUpdateCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
    m_cubit->startCheck();
}

AppUpdateCubitHost::~AppUpdateCubitHost() {
    m_cubit->close();
}
