#include "login_cubit_host.h"

#include "core/di/service_registry.h"

LoginCubitHost::LoginCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<LoginCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
}

LoginCubitHost::~LoginCubitHost() {
    m_cubit->close();
}
