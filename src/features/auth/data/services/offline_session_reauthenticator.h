#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class ConnectivityService;
class ConnectivityStream;
class CurrentSessionService;
class ReauthenticateUseCase;
class SessionExpiryCoordinator;

// Turns an offline session into an online one as soon as the server can be reached: on every
// "online" of its own connectivity stream and on every change of the signed-in account it signs
// in again with the saved credentials. When the server rejects them (the password was changed),
// the offline session ends with the expiry notice; any other failure keeps it for the next try.
// An answer that arrives after the user signed out (or another user signed in) changes nothing.
// Own it through a shared_ptr: a running attempt keeps it alive.
class OfflineSessionReauthenticator
    : public QObject,
      public std::enable_shared_from_this<OfflineSessionReauthenticator> {
    Q_OBJECT
public:
    OfflineSessionReauthenticator(std::shared_ptr<ReauthenticateUseCase> reauthenticate,
                                  std::shared_ptr<ConnectivityService> connectivity,
                                  std::shared_ptr<CurrentSessionService> session,
                                  std::shared_ptr<SessionExpiryCoordinator> coordinator);
    ~OfflineSessionReauthenticator() override;

    // Subscribes to connectivity and session changes; does nothing when already subscribed.
    void start();
    [[nodiscard]] bool isStarted() const { return m_subscription != nullptr; }
    [[nodiscard]] bool isAttemptInProgress() const { return m_inProgress; }

    // One attempt. Returns at once while another runs or when the session is not offline. An
    // error is passed on to the caller once the in-progress mark is cleared.
    QCoro::Task<> attempt();

Q_SIGNALS:
    // An attempt that got past the checks has finished, whatever its outcome.
    void attemptFinished();

private:
    void trigger();
    QCoro::Task<> signInAgain();

    std::shared_ptr<ReauthenticateUseCase> m_reauthenticate;
    std::shared_ptr<ConnectivityService> m_connectivity;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<SessionExpiryCoordinator> m_coordinator;
    std::unique_ptr<ConnectivityStream> m_subscription;
    bool m_inProgress = false;
};
