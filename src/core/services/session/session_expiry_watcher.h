#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class ApplicationStateSource;
class StoredSessionStore;
class SessionExpiryCoordinator;

// Re-checks the lifetime of a persisted session each time the application is resumed, so a
// session that ran out while the window was minimised ends as soon as the user is back. There is
// no timer: start-up (restore) and resuming are the only checks. Memory-only and offline sessions
// never age.
class SessionExpiryWatcher : public QObject {
    Q_OBJECT
public:
    // Without a lifecycle source, start() listens to the running QGuiApplication.
    SessionExpiryWatcher(std::shared_ptr<StoredSessionStore> local,
                         std::shared_ptr<SessionExpiryCoordinator> coordinator,
                         std::shared_ptr<ApplicationStateSource> lifecycle = {});
    ~SessionExpiryWatcher() override;

    // Starts listening; calling it again changes nothing.
    void start();
    [[nodiscard]] bool isStarted() const { return m_started; }

    // What one lifecycle change does: on resume, a stale persisted session is ended (awaited).
    QCoro::Task<> onApplicationStateChanged(Qt::ApplicationState state);

private:
    std::shared_ptr<StoredSessionStore> m_local;
    std::shared_ptr<SessionExpiryCoordinator> m_coordinator;
    std::shared_ptr<ApplicationStateSource> m_lifecycle;
    bool m_started = false;
};
