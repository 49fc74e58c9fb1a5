#pragma once

#include <QObject>
#include <QQmlEngine>

#include <memory>

class AppInfoService;

// The running program's name and version for QML, from the registry's AppInfoService; screens
// never take the version from anywhere else.
class AppInfoModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppInfo)
    QML_SINGLETON
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString installedVersion READ installedVersion CONSTANT)
public:
    explicit AppInfoModel(QObject* parent = nullptr);

    [[nodiscard]] QString appName() const;
    // "" when it cannot be read.
    [[nodiscard]] QString installedVersion() const;

private:
    std::shared_ptr<AppInfoService> m_info;
};
