#include "core/di/app_startup.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

int main(int argc, char** argv) {
    AppStartup::prepareProcess();
    QGuiApplication app(argc, argv);
    return AppStartup::run();
}
