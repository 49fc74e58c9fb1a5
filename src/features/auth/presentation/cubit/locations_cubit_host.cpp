/*
 * Creates this screen's LocationsCubit from the service registry, keeps it in C++ ownership so QML
 * never deletes it, and closes it on destruction.
 */
#include "locations_cubit_host.h"

#include "core/di/service_registry.h"

LocationsCubitHost::LocationsCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<LocationsCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
}

LocationsCubitHost::~LocationsCubitHost() {
    m_cubit->close();
}
