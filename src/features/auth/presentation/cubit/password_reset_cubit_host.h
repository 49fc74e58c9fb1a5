#pragma once

#include "password_reset_cubit.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Gives the password reset screen its own PasswordResetCubit: the screen declares one host, which
// takes a new cubit from the registry, owns it and closes it when the screen goes away.
class PasswordResetCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PasswordResetCubit* cubit READ cubit CONSTANT)
public:
    explicit PasswordResetCubitHost(QObject* parent = nullptr);
    ~PasswordResetCubitHost() override;

    [[nodiscard]] PasswordResetCubit* cubit() const { return m_cubit.get(); }

private:
    std::unique_ptr<PasswordResetCubit> m_cubit;
};
