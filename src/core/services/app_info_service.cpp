/*
 * Holds a fixed app name and a version read once at construction and trimmed of surrounding
 * whitespace. installedVersion returns that stored value.
 */
#include "core/services/app_info_service.h"

#include "core/build/build_info.h"

AppInfoService::AppInfoService()
    : AppInfoService(QString::fromUtf8(BuildInfo::version())) {}

AppInfoService::AppInfoService(QString installedVersion)
    : m_appName(QStringLiteral("Tallowmere Books"))
    , m_version(std::move(installedVersion).trimmed()) {}

QCoro::Task<QString> AppInfoService::installedVersion() const {
    co_return m_version;
}
