#pragma once

#include "registration_cubit.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include <memory>

// Gives the registration screen its own RegistrationCubit: the screen declares one host with the
// role, and the host takes a new cubit for that role from the registry once its properties are
// set (so `cubit` is null until then), owns it and closes it when the screen goes away.
class RegistrationCubitHost : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The role's name; anything else reads as student. Read once, when the cubit is made.
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)
    Q_PROPERTY(RegistrationCubit* cubit READ cubit NOTIFY cubitChanged)
public:
    explicit RegistrationCubitHost(QObject* parent = nullptr);
    ~RegistrationCubitHost() override;

    [[nodiscard]] QString role() const { return m_role; }
    void setRole(const QString& role);
    [[nodiscard]] RegistrationCubit* cubit() const { return m_cubit.get(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void roleChanged();
    void cubitChanged();

private:
    QString m_role;
    std::unique_ptr<RegistrationCubit> m_cubit;
};
