#pragma once

#include "app_update_cubit.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Gives the application root its update-check state holder: the root declares one host, which
// takes the cubit from the registry and starts the check at once (so it runs once per process,
// at start-up), owns it and closes it with the root.
class AppUpdateCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppUpdateCubit* cubit READ cubit CONSTANT)
public:
    explicit AppUpdateCubitHost(QObject* parent = nullptr);
    ~AppUpdateCubitHost() override;

    [[nodiscard]] AppUpdateCubit* cubit() const { return m_cubit.get(); }

private:
    std::unique_ptr<AppUpdateCubit> m_cubit;
};
