#pragma once

#include <QObject>
#include <QQmlEngine>

// The running program's name and version for QML, from the registry's AppInfoService; screens
// never take the version from anywhere else.
class AppInfoModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppInfo)
    QML_SINGLETON
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString installedVersion READ installedVersion CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] QString appName() const;
    // "" when it cannot be read.
    [[nodiscard]] QString installedVersion() const;
};
