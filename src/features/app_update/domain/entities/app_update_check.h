#pragma once

#include <QString>

#include <optional>

// The outcome of one update check.
struct AppUpdateCheck {
    // The server's version ranks above the installed one.
    bool updateAvailable = false;
    // "" when the installed version cannot be read.
    QString installedVersion;
    // "" when the server names none.
    QString availableVersion;
    // A link that is safe to hand to the browser; always nothing without an update.
    std::optional<QString> downloadUrl;

    bool operator==(const AppUpdateCheck&) const = default;
};
