#pragma once

#include "library_cubit.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// Gives the library screen its own LibraryCubit: the screen declares one host, which takes a new
// cubit from the registry, owns it and closes it when the screen goes away.
class LibraryCubitHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LibraryCubit* cubit READ cubit CONSTANT)
    // Whose cover files the cards show: the signed-in account's id, or "guest".
    Q_PROPERTY(QString userId READ userId CONSTANT)
public:
    explicit LibraryCubitHost(QObject* parent = nullptr);
    ~LibraryCubitHost() override;

    [[nodiscard]] LibraryCubit* cubit() const { return m_cubit.get(); }
    [[nodiscard]] QString userId() const { return m_userId; }

private:
    std::unique_ptr<LibraryCubit> m_cubit;
    QString m_userId;
};
