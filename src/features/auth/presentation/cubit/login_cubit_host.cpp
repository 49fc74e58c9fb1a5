/*
 * Builds a screen's cubit from the registry, owns it and closes it on destruction; subtitleKey
 * returns the student key for any name that is not the teacher role.
 */
#include "login_cubit_host.h"

#include "core/di/service_registry.h"
#include "core/enums/user_role.h"

LoginCubitHost::LoginCubitHost(QObject* parent)
    : QObject(parent)
    , m_cubit(ServiceRegistry::instance().create<LoginCubit>()) {
    // Keeps the QML engine from deleting the cubit it reads through the property, so only the
    // unique_ptr frees it.
    QJSEngine::setObjectOwnership(m_cubit.get(), QJSEngine::CppOwnership);
}

LoginCubitHost::~LoginCubitHost() {
    m_cubit->close();
}

QString LoginCubitHost::subtitleKey(const QString& role) {
    return UserRoles::fromName(role) == UserRole::teacher ? QStringLiteral("loginSubtitleTeacher")
                                                          : QStringLiteral("loginSubtitleStudent");
}
