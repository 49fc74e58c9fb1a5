#include "core/di/app_startup.h"

#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/platform/accessibility/password_field_accessible.h"
#include "core/router/app_router.h"
#include "core/services/app_info_service.h"
#include "core/services/current_session_service.h"
#include "core/services/diagnostics/diagnostic_log_service.h"
#include "core/services/session/session_expiry_watcher.h"
#include "core/theme/color_scheme.h"
#include "core/theme/kit_setup.h"
#include "core/utils/app_logger.h"
#include "core/utils/app_paths.h"
#include "core/utils/diagnostic_log_hooks.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/web_engine_environment.h"
#include "core/utils/window_setup.h"
#include "core/widgets/picture_provider.h"
#include "features/auth/data/services/offline_session_reauthenticator.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickWindow>

namespace {

// Opening the log never fails: without a file the program simply runs unlogged.
QCoro::Task<> startDiagnosticLog() {
    auto log = DiagnosticLogService::createDefault();
    auto opening = log->open();
    co_await std::move(opening);
    // The registry is not filled yet; the service is a constant, so a local one says the same.
    const AppInfoService appInfo;
    auto reading = appInfo.installedVersion();
    const QString installedVersion = co_await std::move(reading);
    installDiagnosticLogHooks(log, installedVersion);
}

// A remembered session makes the account current; an expired one raises the notice at once.
// An unreadable secret store starts the program signed out: it is logged, never fatal. Then the
// session's lifetime watcher and the offline re-authentication start.
QCoro::Task<> restoreSession() {
    auto& registry = ServiceRegistry::instance();
    auto session = registry.get<CurrentSessionService>();
    auto restore = registry.get<RestoreSessionUseCase>();
    try {
        auto restoring = restore->call();
        auto account = co_await std::move(restoring);
        if (account) {
            session->setCurrentAccount(account);
        } else if (restore->lastRestoreWasExpired()) {
            session->expire();
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("cannot restore the session"), QString::fromUtf8(error.what()),
                     {}, QStringLiteral("AUTH/startup"));
    }
    // Whatever the restore found: a session may begin or age later.
    registry.get<SessionExpiryWatcher>()->start();
    registry.get<OfflineSessionReauthenticator>()->start();
}

// What the first frame needs: the log, and the services (the chosen theme's colour).
QCoro::Task<> startUp(ServiceLocatorOptions services) {
    auto logStarted = startDiagnosticLog();
    co_await std::move(logStarted);
    auto filled = setupServiceLocator(std::move(services));
    co_await std::move(filled);
}

// What the root needs and the first frame does not, done while the logo is on view: the session
// (the secret store is read over D-Bus), the router that starts from it, the fonts. The splash
// counts its time from the first frame, so this time is not added to it.
QCoro::Task<> prepareRoot(QPointer<QQuickWindow> window,
                          std::function<void(QQuickWindow*)> onRootLoading) {
    if (window) {
        window->setProperty("shownAt", static_cast<double>(QDateTime::currentMSecsSinceEpoch()));
    }
    auto restored = restoreSession();
    co_await std::move(restored);
    auto& registry = ServiceRegistry::instance();
    registry.registerSingleton<AppRouter>(
        std::make_shared<AppRouter>(registry.get<CurrentSessionService>().get()));
    KitSetup::loadFonts();
    if (!window) {
        co_return;
    }
    if (onRootLoading) {
        onRootLoading(window);
    }
    QMetaObject::invokeMethod(window, "loadRoot");
}

} // namespace

void AppStartup::prepareProcess() {
    WebEngineEnvironment::relaxSandboxForRoot();
    // The reader's web engine shares the scene graph's GL context, which has to exist before
    // the application object does; the attribute alone has that effect. The engine's own
    // libraries load only when a book is first opened (ReaderWebEngineLoader).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Small pictures (covers, the welcome pictures) share one texture, by default sized from the
    // window to the next powers of two and allocated whole however little it holds: 8 MiB for a
    // 1280 × 800 window, 16 MiB for a full-screen 1920 × 1080 one. A fixed 1024 × 1024 (4 MiB)
    // holds a screenful of covers; a picture that does not fit gets a texture of its own.
    for (const char* side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(side)) {
            qputenv(side, "1024");
        }
    }
}

int AppStartup::run(Options options) {
    AppPaths::applyApplicationIdentity();
    // Ties the window to the installed desktop entry (its icon and name in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tallowmere.books"));
    QGuiApplication::setApplicationVersion(AppInfoService().installedVersionNow());

    QCoro::waitFor(startUp(std::move(options.services)));
    // Before any window: screen readers read password fields through it from the first one.
    PasswordFieldAccessible::install();
    auto& registry = ServiceRegistry::instance();

    int exitCode = 0;
    {
        QQmlApplicationEngine engine;
        // QML errors go to the diagnostic log at ERROR; the engine's own printing is off so
        // that each appears once on the console.
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors) {
                logUiError(error.toString());
            }
        });
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        PictureProvider::installOn(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/app/Main.qml")));
        if (engine.rootObjects().isEmpty()) {
            registry.reset();
            return 1;
        }
        if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst())) {
            // The chosen theme's background from the first frame; the root binds it once loaded.
            const bool dark = registry.get<ThemeCubit>()->state().dark();
            window->setColor((dark ? AppColorScheme::dark() : AppColorScheme::light())
                                 .color(QStringLiteral("windowBackground")));
            if (options.onWindow) {
                options.onWindow(window);
            }
            // The root is prepared and loads once the first frame (the logo) is out; queued,
            // because the signal comes from the render thread where there is one, and after
            // whoever else waits for that frame.
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [window, onRootLoading = std::move(options.onRootLoading)] {
                    fireAndForget(prepareRoot(window, onRootLoading), QStringLiteral("APP/startup"),
                                  QStringLiteral("preparing the application root"));
                },
                // Qt documents these two flags as combinable.
                // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange)
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            configureMainWindow(window);
        }
        exitCode = QGuiApplication::exec();
    }
    // Services are QObjects: release them while Qt is still alive.
    registry.reset();
    return exitCode;
}
