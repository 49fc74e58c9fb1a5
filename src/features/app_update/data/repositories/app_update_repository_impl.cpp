#include "features/app_update/data/repositories/app_update_repository_impl.h"

#include "core/services/app_info_service.h"
#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"
#include "core/utils/external_url.h"
#include "core/utils/semantic_version.h"
#include "features/app_update/data/datasources/settings_remote_datasource.h"

namespace {
const QString tag = QStringLiteral("APP_UPDATE/repo");
} // namespace

AppUpdateRepositoryImpl::AppUpdateRepositoryImpl(std::shared_ptr<SettingsRemoteDatasource> settings,
                                                 std::shared_ptr<AppInfoService> appInfo)
    : m_settings(std::move(settings))
    , m_appInfo(std::move(appInfo)) {}

QCoro::Task<ApiResult<AppUpdateCheck>> AppUpdateRepositoryImpl::checkForUpdate() {
    // Held here: the repository is a registry singleton, but the task must not depend on it.
    auto settingsSource = m_settings;
    auto appInfo = m_appInfo;
    std::exception_ptr unexpected;
    try {
        auto fetching = settingsSource->getSettings();
        const SettingsResponseModel settings = co_await std::move(fetching);
        auto reading = appInfo->installedVersion();
        const QString installed = co_await std::move(reading);

        AppUpdateCheck check;
        check.installedVersion = installed;
        check.availableVersion = settings.appVersion;
        check.updateAvailable = SemanticVersion::isApiNewer(settings.appVersion, installed);
        // The link leads to an installer: besides the general link check it must come over
        // https (plain http only to this machine), or the download could be swapped in transit.
        if (check.updateAvailable && settings.downloadLink &&
            ExternalUrl::isSecureDownload(*settings.downloadLink)) {
            check.downloadUrl = ExternalUrl::sanitized(*settings.downloadLink);
        }
        co_return ApiResult<AppUpdateCheck>::success(std::move(check));
    } catch (const Failure& failure) {
        QString line = QStringLiteral("update check skipped: ") + failure.message();
        if (failure.statusCode()) {
            line += QLatin1Char(' ') + QString::number(*failure.statusCode());
        }
        AppLogger::w(line, tag);
        co_return ApiResult<AppUpdateCheck>::failure(failure);
    } catch (...) {
        unexpected = std::current_exception();
    }
    AppLogger::w(QStringLiteral("update check skipped: unexpected error"), tag);
    AppLogger::e(QStringLiteral("update check error"), exceptionText(unexpected), {}, tag);
    co_return ApiResult<AppUpdateCheck>::failure(Failure(QString(), FailureKind::unknown));
}
