#pragma once

#include "access_code_cubit.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Gives one opening of the add-a-book-code sheet its own AccessCodeCubit: the sheet makes a host
// when it opens and destroys it when it closes; the host owns the cubit and closes it.
class AccessCodeCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccessCodeCubit* cubit READ cubit CONSTANT)
public:
    explicit AccessCodeCubitHost(QObject* parent = nullptr);
    ~AccessCodeCubitHost() override;

    [[nodiscard]] AccessCodeCubit* cubit() const { return m_cubit.get(); }

private:
    std::unique_ptr<AccessCodeCubit> m_cubit;
};
