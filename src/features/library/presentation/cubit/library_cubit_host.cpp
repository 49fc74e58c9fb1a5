#include "library_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"

LibraryCubitHost::LibraryCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<LibraryCubit>()) {
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
    const auto& account =
        ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
    m_userId = account ? account->id : QStringLiteral("guest");
}

LibraryCubitHost::~LibraryCubitHost() {
    m_cubit->close();
}
