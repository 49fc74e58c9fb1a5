#pragma once

#include <QObject>
#include <QQmlEngine>

class AppUpdateCubit;

// Gives the application root its update-check state holder from the service registry, with the
// check already started; the owner destroys it.
class AppUpdateCubitFactory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE AppUpdateCubit* createStarted(QObject* owner);
};
