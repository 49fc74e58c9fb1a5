#pragma once

#include "core/services/session/session_state_cleanup.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class StoredSessionStore;
class CurrentSessionService;
class LocalStorageService;

// Ends a session that ran out without the user asking: a 401 answer to an authenticated request,
// a persisted session past its lifetime, or an offline session whose saved password the server
// no longer accepts. Always the same steps: forget the stored session, mark the account expired
// (the router then moves to the welcome screen and the expiry notice appears), then drop the
// session state that is not kept per user.
//
// Only one ending runs at a time: a call that arrives while one is running waits for it instead
// of repeating it, so several 401 answers arriving together give one notice. Own it through a
// shared_ptr: a running ending keeps it alive.
class SessionExpiryCoordinator : public QObject,
                                 public std::enable_shared_from_this<SessionExpiryCoordinator> {
    Q_OBJECT
public:
    SessionExpiryCoordinator(std::shared_ptr<StoredSessionStore> local,
                             std::shared_ptr<CurrentSessionService> session,
                             std::shared_ptr<LocalStorageService> localStore,
                             SessionCleanupHooks cleanup = {});
    ~SessionExpiryCoordinator() override;

    // For the API client's 401 handler. Does nothing while nobody is signed in (a wrong password
    // at sign-in also answers 401); otherwise starts the ending and returns at once.
    void handleUnauthorized();
    // Ends the session whatever its state; completes when the ending has finished.
    QCoro::Task<> handleLocalExpiry();

    [[nodiscard]] bool isEnding() const { return m_ending; }

Q_SIGNALS:
    // An ending has finished (the session is gone and the clean-up done).
    void sessionEnded();

private:
    QCoro::Task<> endSession();

    std::shared_ptr<StoredSessionStore> m_local;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<LocalStorageService> m_localStore;
    SessionCleanupHooks m_cleanup;
    bool m_ending = false;
};
