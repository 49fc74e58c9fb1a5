#pragma once

#include "features/profile/domain/usecases/profile_usecases.h"
#include "features/profile/domain/usecases/resolve_profile_location_usecase.h"
#include "features/profile/presentation/cubit/profile_state.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

class CurrentSessionService;
class LogoutUseCase;

// The profile screen's state holder: publishes the session's profile at once and fills in the
// four place names as they resolve. It follows the session: a change (an edit, a sign-out)
// loads again, without the loading state while a profile is shown.
class ProfileCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through ProfileCubitHost")
    Q_PROPERTY(ProfileState state READ state NOTIFY stateChanged)
public:
    ProfileCubit(std::shared_ptr<GetProfileUseCase> getProfile,
                 std::shared_ptr<ResolveProfileLocationUseCase> resolveLocation,
                 std::shared_ptr<LogoutUseCase> logout,
                 std::shared_ptr<CurrentSessionService> session, QObject* parent = nullptr);
    ~ProfileCubit() override;

    [[nodiscard]] const ProfileState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }

    // Publishes the profile and starts its four look-ups without waiting for them.
    QCoro::Task<> loadProfile(bool showLoading = true);
    // Looks one place name up again; only while a profile is shown.
    QCoro::Task<> retryField(ProfileLocationField field);
    // Drops every pending answer, then signs out.
    QCoro::Task<> logout();
    // Stops following the session; nothing is published afterwards.
    void close();

    // For QML: start the asynchronous operations.
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startRetry(int field);

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(ProfileState state);
    QCoro::Task<> lookUp(ProfileLocationField field, ProfileEntity profile, quint64 generation);

    std::shared_ptr<GetProfileUseCase> m_getProfile;
    std::shared_ptr<ResolveProfileLocationUseCase> m_resolveLocation;
    std::shared_ptr<LogoutUseCase> m_logout;
    std::shared_ptr<CurrentSessionService> m_session;
    ProfileState m_state;
    bool m_closed = false;
    // A newer load or a sign-out makes the answers of older loads stale.
    quint64 m_generation = 0;
    QMetaObject::Connection m_sessionConnection;
};
