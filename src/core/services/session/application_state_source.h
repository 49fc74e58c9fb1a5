#pragma once

#include <QObject>

// The application's lifecycle as the session watcher sees it. Behind an interface so that a test
// can minimise and restore the application without a window system.
class ApplicationStateSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Qt::ApplicationActive is "resumed": the window is back in front of the user.
    void stateChanged(Qt::ApplicationState state);
};

// Over QGuiApplication::applicationStateChanged; silent when the process has no QGuiApplication.
class QtApplicationStateSource : public ApplicationStateSource {
    Q_OBJECT
public:
    explicit QtApplicationStateSource(QObject* parent = nullptr);
};

// A lifecycle that a test drives.
class FakeApplicationStateSource : public ApplicationStateSource {
    Q_OBJECT
public:
    using ApplicationStateSource::ApplicationStateSource;

    void change(Qt::ApplicationState state) { Q_EMIT stateChanged(state); }
};
