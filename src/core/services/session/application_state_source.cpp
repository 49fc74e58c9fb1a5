/*
 * Forwards Qt's application state changes as this source's own signal, connected signal to signal.
 */
#include "core/services/session/application_state_source.h"

#include <QGuiApplication>

QtApplicationStateSource::QtApplicationStateSource(QObject* parent)
    : ApplicationStateSource(parent) {
    // The cast is null under a plain QCoreApplication, which leaves the source with no connection.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &ApplicationStateSource::stateChanged);
    }
}
