#include "core/di/app_startup.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

int main(int argc, char** argv) {
    AppStartup::prepareProcess();
    QGuiApplication app(argc, argv);
    AppStartup::Options options;
#ifdef TALLOWMERE_E2E_BUILD
    // The build the end-to-end journeys drive talks to the platform server each journey starts
    // on a port of its own; the shipped build has its address fixed when it is built.
    const QString apiBaseUrl = qEnvironmentVariable("TALLOWMERE_E2E_API_BASE_URL");
    if (!apiBaseUrl.isEmpty()) {
        options.services.apiBaseUrl = apiBaseUrl;
    }
#endif
    return AppStartup::run(std::move(options));
}
