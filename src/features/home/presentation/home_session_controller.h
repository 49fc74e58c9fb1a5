#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class CurrentSessionService;

// The signed-in account for the interim home screen, and its sign-out. Leaving the screen is the
// router's business: clearing the session sends the user to the welcome screen.
class HomeSessionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
    Q_PROPERTY(QString roleName READ roleName NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
public:
    explicit HomeSessionController(QObject* parent = nullptr);

    [[nodiscard]] QString accountName() const;
    // "student" or "teacher"; "" when nobody is signed in.
    [[nodiscard]] QString roleName() const;
    [[nodiscard]] bool signingOut() const { return m_signingOut; }

    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void changed();

private:
    QPointer<CurrentSessionService> m_session;
    bool m_signingOut = false;
};
