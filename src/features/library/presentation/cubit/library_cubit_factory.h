#pragma once

#include <QObject>
#include <QQmlEngine>

class AccessCodeCubit;
class LibraryCubit;

// Gives a screen its own state holder from the service registry; the screen (the owner) closes
// and destroys it when it goes away.
class LibraryCubitFactory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE LibraryCubit* createLibraryCubit(QObject* owner);
    Q_INVOKABLE AccessCodeCubit* createAccessCodeCubit(QObject* owner);
    // The signed-in account's id, or "guest": whose cover files the cards show.
    Q_INVOKABLE QString currentUserId() const;
};
