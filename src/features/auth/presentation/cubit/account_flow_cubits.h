#pragma once

#include "locations_cubit.h"
#include "password_reset_cubit.h"
#include "registration_cubit.h"

#include <QObject>
#include <QQmlEngine>

// Gives the registration and password reset screens their own state holders from the service
// registry. The owner (the screen, or the wizard's location step) becomes the parent, and closes
// the state holder when it goes away.
class AccountFlowCubits : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // `role` is the role's name; anything else reads as student.
    Q_INVOKABLE RegistrationCubit* createRegistrationCubit(const QString& role, QObject* owner);
    Q_INVOKABLE LocationsCubit* createLocationsCubit(QObject* owner);
    Q_INVOKABLE PasswordResetCubit* createPasswordResetCubit(QObject* owner);
};
