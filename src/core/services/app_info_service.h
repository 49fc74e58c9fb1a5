#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// What the running program knows about itself. The version is the build's own; it is what the
// update check compares against, what the log's session-start line names and what screens show.
class AppInfoService {
public:
    // The build's name and version.
    AppInfoService();
    // Another version (tests; "" stands for a version that cannot be read).
    explicit AppInfoService(QString installedVersion);
    virtual ~AppInfoService() = default;

    [[nodiscard]] QString appName() const { return m_appName; }
    // The installed program's version, "" when it cannot be read.
    [[nodiscard]] virtual QCoro::Task<QString> installedVersion() const;
    // The same, for start-up code that runs before the event loop.
    [[nodiscard]] QString installedVersionNow() const { return m_version; }

private:
    QString m_appName;
    QString m_version;
};
