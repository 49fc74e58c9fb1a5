#include "core/di/service_locator.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/current_session_service.h"
#include "core/theme/kit_setup.h"
#include "core/services/diagnostics/diagnostic_log_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/diagnostic_log_hooks.h"
#include "core/utils/window_setup.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// Opening the log never fails: without a file the program simply runs unlogged.
QCoro::Task<> startDiagnosticLog() {
    auto log = DiagnosticLogService::createDefault();
    auto opening = log->open();
    co_await std::move(opening);
    installDiagnosticLogHooks(log, QStringLiteral(TALLOWMERE_VERSION));
}

QCoro::Task<> startUp() {
    auto logStarted = startDiagnosticLog();
    co_await std::move(logStarted);
    auto services = setupServiceLocator();
    co_await std::move(services);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    QGuiApplication::setApplicationVersion(QStringLiteral(TALLOWMERE_VERSION));

    QCoro::waitFor(startUp());
    KitSetup::loadFonts();

    auto& registry = ServiceRegistry::instance();
    auto router = std::make_shared<AppRouter>(registry.get<CurrentSessionService>().get());
    registry.registerSingleton<AppRouter>(router);

    int exitCode = 0;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/app/Main.qml")));
        if (engine.rootObjects().isEmpty()) {
            return 1;
        }
        if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst())) {
            configureMainWindow(window);
        }
        exitCode = QGuiApplication::exec();
    }
    // Services are QObjects: release them while Qt is still alive.
    registry.reset();
    return exitCode;
}
