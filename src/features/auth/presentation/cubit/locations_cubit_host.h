#pragma once

#include "locations_cubit.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Gives the location fields (of the registration wizard or the profile) its own LocationsCubit: the
// screen declares one host, which takes a new cubit from the registry, owns it and closes it when
// the screen goes away.
class LocationsCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LocationsCubit* cubit READ cubit CONSTANT)
public:
    explicit LocationsCubitHost(QObject* parent = nullptr);
    ~LocationsCubitHost() override;

    [[nodiscard]] LocationsCubit* cubit() const { return m_cubit.get(); }

private:
    std::unique_ptr<LocationsCubit> m_cubit;
};
