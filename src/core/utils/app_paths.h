#pragma once

#include <QString>

// Per-user folders of the application. The application-support folder is the per-user
// application-data folder ("%LOCALAPPDATA%/Tallowmere/Tallowmere Books" on Windows,
// "~/.local/share/Tallowmere/Tallowmere Books" on Linux). Tests point it elsewhere.
class AppPaths {
public:
    static inline const QString organizationName = QStringLiteral("Tallowmere");
    static inline const QString applicationName = QStringLiteral("Tallowmere Books");

    // Sets the organisation and application names of the running QCoreApplication, so that
    // QStandardPaths::AppLocalDataLocation and QSettings agree with applicationSupportDir().
    static void applyApplicationIdentity();

    // The per-user application-support folder (not created here).
    [[nodiscard]] static QString applicationSupportDir();

    // Test hook: a non-empty path replaces the per-user folder; an empty one restores it.
    static void setApplicationSupportDirOverride(const QString& path);
};
