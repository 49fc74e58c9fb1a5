#pragma once

#include "login_cubit.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Gives a sign-in screen its own LoginCubit. The screen declares one host; the host asks the
// registry's factory for a new cubit when it is created, owns it, and closes it when the screen
// (and with it the host) goes away, so late answers of a left screen publish nothing.
class LoginCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LoginCubit* cubit READ cubit CONSTANT)
public:
    explicit LoginCubitHost(QObject* parent = nullptr);
    ~LoginCubitHost() override;

    [[nodiscard]] LoginCubit* cubit() const { return m_cubit.get(); }
    // The text key of the form's subtitle for a role's name.
    Q_INVOKABLE [[nodiscard]] static QString subtitleKey(const QString& role);

private:
    std::unique_ptr<LoginCubit> m_cubit;
};
