#pragma once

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
    Q_PROPERTY(int kind READ kindValue CONSTANT)
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(QString installedVersion MEMBER installedVersion CONSTANT)
    Q_PROPERTY(QString availableVersion MEMBER availableVersion CONSTANT)
    Q_PROPERTY(bool hasDownloadUrl READ hasDownloadUrl CONSTANT)
    Q_PROPERTY(QString downloadUrl READ downloadUrlText CONSTANT)
public:
    enum Kind {
        AppUpdateInitial,     // not checked yet
        AppUpdateChecking,    // the settings request is on its way
        AppUpdateAvailable,   // a newer version is published; the prompt is due
        AppUpdateNotRequired, // up to date, or the check failed (already logged)
        AppUpdateHandled,     // the prompt was shown and closed
    };
    Q_ENUM(Kind)

    Kind kind = AppUpdateInitial;
    // Only for AppUpdateAvailable.
    QString installedVersion;
    QString availableVersion;
    std::optional<QString> downloadUrl;

    bool operator==(const AppUpdateState&) const = default;

    [[nodiscard]] int kindValue() const { return kind; }
    [[nodiscard]] bool isAvailable() const { return kind == AppUpdateAvailable; }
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
