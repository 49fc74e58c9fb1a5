#pragma once

#include <QObject>
#include <QQmlEngine>

// Where the once-per-run update check stands, named from QML as AppUpdateStatus.Available and
// so on.
namespace AppUpdateStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(AppUpdateStatus)

enum class Kind {
    Initial,     // not checked yet
    Checking,    // the settings request is on its way
    Available,   // a newer version is published; the prompt is due
    NotRequired, // up to date, or the check failed (already logged)
    Handled,     // the prompt was shown and closed
};
Q_ENUM_NS(Kind)

} // namespace AppUpdateStatus
