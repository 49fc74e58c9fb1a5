/*
 * Drives the start-up update check as a one-way state machine. checkForUpdate moves Initial to
 * Checking, awaits the use case, then settles on Available or NotRequired, and markPromptHandled
 * moves Available to Handled. Every change passes through emitState, which drops repeats and
 * anything after close(). The start* methods hand the coroutines to fireAndForget for QML.
 */
#include "features/app_update/presentation/app_update_cubit.h"

#include "core/localization/app_localizations.h"
#include "core/services/external_launcher_service.h"
#include "core/utils/app_logger.h"
#include "core/utils/external_url.h"
#include "core/utils/fire_and_forget.h"
#include "features/app_update/domain/usecases/check_for_update_usecase.h"

#include <QPointer>

AppUpdateCubit::AppUpdateCubit(std::shared_ptr<CheckForUpdateUseCase> checkForUpdate,
                               std::shared_ptr<ExternalLauncherService> launcher, QObject* parent)
    : QObject(parent)
    , m_checkForUpdate(std::move(checkForUpdate))
    , m_launcher(std::move(launcher)) {}

// Equal states emit nothing, so a second NotRequired never re-notifies QML; after close() nothing
// is stored or signalled.
void AppUpdateCubit::emitState(AppUpdateState state) {
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> AppUpdateCubit::checkForUpdate() {
    // Any state other than Initial, Checking included, returns at once, so repeated startCheck
    // calls make a single request.
    if (m_state.kind != AppUpdateStatus::Kind::Initial || m_closed) {
        co_return;
    }
    QPointer<AppUpdateCubit> self(this);
    emitState(AppUpdateState{.kind = AppUpdateStatus::Kind::Checking});
    // The local copy of the shared pointer lives in the coroutine frame and keeps the use case
    // alive even if the cubit is destroyed while suspended.
    auto useCase = m_checkForUpdate;
    auto checking = useCase->call();
    const ApiResult<AppUpdateCheck> result = co_await std::move(checking);
    // The QPointer is null once the cubit was destroyed during the await; testing it first keeps
    // m_closed from being read on a dead object.
    if (!self || m_closed) {
        co_return;
    }
    // A failure has been logged by the repository; the user sees nothing.
    if (result.isSuccess() && result.data().updateAvailable) {
        const AppUpdateCheck& check = result.data();
        emitState(AppUpdateState{.kind = AppUpdateStatus::Kind::Available,
                                 .installedVersion = check.installedVersion,
                                 .availableVersion = check.availableVersion,
                                 .downloadUrl = check.downloadUrl});
    } else {
        emitState(AppUpdateState{.kind = AppUpdateStatus::Kind::NotRequired});
    }
}

void AppUpdateCubit::startCheck() {
    fireAndForget(checkForUpdate(), QStringLiteral("UPDATE/cubit"), QStringLiteral("update check"));
}

// Ignored in every other state, so closing the prompt twice changes nothing.
void AppUpdateCubit::markPromptHandled() {
    if (m_state.kind == AppUpdateStatus::Kind::Available) {
        emitState(AppUpdateState{.kind = AppUpdateStatus::Kind::Handled});
    }
}

// The url is taken by value and the launcher copied, so both outlive the suspension. The warning
// is logged even if the cubit is gone meanwhile, but the signal goes out only while it lives.
QCoro::Task<bool> AppUpdateCubit::openDownloadLink(QString url) {
    const QString tag = QStringLiteral("APP_UPDATE/cubit");
    QPointer<AppUpdateCubit> self(this);
    bool opened = false;
    // Checked again here: whatever reaches this call, only a secure web link is handed on.
    if (ExternalUrl::isSecureDownload(url)) {
        auto launcher = m_launcher;
        auto opening = launcher->openExternalUrl(url);
        opened = co_await std::move(opening);
    }
    if (!opened) {
        // The link may carry tokens in its query: only its safe form is logged.
        AppLogger::w(QStringLiteral("update link failed to open: ") + ExternalUrl::loggable(url),
                     tag);
    }
    if (self) {
        Q_EMIT downloadLinkOpened(opened);
    }
    co_return opened;
}

void AppUpdateCubit::startOpenDownloadLink(const QString& url) {
    fireAndForget(openDownloadLink(url), QStringLiteral("UPDATE/cubit"),
                  QStringLiteral("opening the download link"));
}

QString AppUpdateCubit::promptMessage(const QString& languageCode) const {
    return promptMessage(m_state, SupportedLocales::fromStorage(languageCode));
}

// Installed "1.2.0" and available "1.3.0" replace {installed} and {available} in the versions
// line. A third paragraph follows only when there is no download link.
QString AppUpdateCubit::promptMessage(const AppUpdateState& state, SupportedLocale locale) {
    const auto texts = AppLocalizations::forLocale(locale);
    QString message = texts->text(QStringLiteral("appUpdateMessage")) + QStringLiteral("\n\n") +
                      texts->text(QStringLiteral("appUpdateVersions"))
                          .replace(QStringLiteral("{installed}"), state.installedVersion)
                          .replace(QStringLiteral("{available}"), state.availableVersion);
    if (!state.downloadUrl) {
        message += QStringLiteral("\n\n") + texts->text(QStringLiteral("appUpdateLinkUnavailable"));
    }
    return message;
}
