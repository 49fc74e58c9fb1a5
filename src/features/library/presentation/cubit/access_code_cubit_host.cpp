#include "access_code_cubit_host.h"

#include "core/di/service_registry.h"

AccessCodeCubitHost::AccessCodeCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<AccessCodeCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
}

AccessCodeCubitHost::~AccessCodeCubitHost() {
    m_cubit->close();
}
