#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class CurrentSessionService;

// Tells QML, once per expiry, that the session has just ended by expiry. Follows the registry's
// CurrentSessionService from creation; an expiry that happened before (at start-up) is reported
// too. The flag is acknowledged at once and `expired` follows on the next turn of the event loop,
// when the window's content is complete.
class SessionExpiryNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SessionExpiryNotice(QObject* parent = nullptr);
    ~SessionExpiryNotice() override;

    // Follows another session instead (tests); checks its flag at once.
    void setSession(CurrentSessionService* session);

Q_SIGNALS:
    void expired();

private:
    void check();

    QPointer<CurrentSessionService> m_session;
};
