#include "core/services/app_info_service.h"

AppInfoService::AppInfoService()
    : AppInfoService(QStringLiteral(TALLOWMERE_VERSION)) {}

AppInfoService::AppInfoService(QString installedVersion)
    : m_appName(QStringLiteral("Tallowmere Books"))
    , m_version(std::move(installedVersion).trimmed()) {}

QCoro::Task<QString> AppInfoService::installedVersion() const {
    co_return m_version;
}
