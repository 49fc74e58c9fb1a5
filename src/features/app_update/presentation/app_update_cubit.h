#pragma once

#include "app_update_status.h"
#include "core/localization/supported_locale.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <memory>
#include <optional>

class CheckForUpdateUseCase;
class ExternalLauncherService;

// Where the once-per-run update check stands.
struct AppUpdateState {
    Q_GADGET
    QML_VALUE_TYPE(appUpdateState)
    Q_PROPERTY(AppUpdateStatus::Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString installedVersion MEMBER installedVersion CONSTANT)
    Q_PROPERTY(QString availableVersion MEMBER availableVersion CONSTANT)
    Q_PROPERTY(bool hasDownloadUrl READ hasDownloadUrl CONSTANT)
    Q_PROPERTY(QString downloadUrl READ downloadUrlText CONSTANT)
public:
    using Kind = AppUpdateStatus::Kind;

    Kind kind = Kind::Initial;
    // Only for Kind::Available.
    QString installedVersion;
    QString availableVersion;
    std::optional<QString> downloadUrl;

    bool operator==(const AppUpdateState&) const = default;

    [[nodiscard]] bool hasDownloadUrl() const { return downloadUrl.has_value(); }
    [[nodiscard]] QString downloadUrlText() const { return downloadUrl.value_or(QString()); }
};

// The update check's state holder, made once by the application root. It checks once per run
// and moves only forward, so the prompt is shown at most once.
class AppUpdateCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the service registry")
    Q_PROPERTY(AppUpdateState state READ state NOTIFY stateChanged)
public:
    AppUpdateCubit(std::shared_ptr<CheckForUpdateUseCase> checkForUpdate,
                   std::shared_ptr<ExternalLauncherService> launcher, QObject* parent = nullptr);

    [[nodiscard]] const AppUpdateState& state() const { return m_state; }

    // Only from the initial state; later calls do nothing.
    QCoro::Task<> checkForUpdate();
    Q_INVOKABLE void startCheck();
    // Closing the prompt, whichever way.
    Q_INVOKABLE void markPromptHandled();
    // Checks the link again before handing it on (it must be a secure download link) and logs
    // only its safe form when it does not open. Returns whether the system opened it.
    QCoro::Task<bool> openDownloadLink(QString url);
    Q_INVOKABLE void startOpenDownloadLink(const QString& url);

    // The prompt's message for the current state, in the given language ("en" or "ar").
    Q_INVOKABLE [[nodiscard]] QString promptMessage(const QString& languageCode) const;
    [[nodiscard]] static QString promptMessage(const AppUpdateState& state, SupportedLocale locale);

    Q_INVOKABLE void close() { m_closed = true; }

Q_SIGNALS:
    void stateChanged();
    // After each openDownloadLink (tests and the gate may wait on it).
    void downloadLinkOpened(bool opened);

private:
    void emitState(AppUpdateState state);

    std::shared_ptr<CheckForUpdateUseCase> m_checkForUpdate;
    std::shared_ptr<ExternalLauncherService> m_launcher;
    AppUpdateState m_state;
    bool m_closed = false;
};
