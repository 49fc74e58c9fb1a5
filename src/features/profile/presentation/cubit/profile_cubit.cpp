/*
 * Loads the session's profile through `GetProfileUseCase` and publishes it. Each of the four place
 * fields starts as loading or not provided, depending on whether its id is set. Each place name is
 * then resolved in its own task, which patches only its field of the current state. `m_generation`
 * is bumped by every load and by `logout`, and each task remembers the value it started with, so
 * answers of superseded loads are dropped. `close` detaches from the session and blocks any
 * further publication.
 */
#include "features/profile/presentation/cubit/profile_cubit.h"

#include "core/services/current_session_service.h"
#include "core/utils/fire_and_forget.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/profile/domain/failures/profile_failure.h"

#include <QPointer>

namespace {
const QString tag = QStringLiteral("PROFILE/cubit");
}

ProfileCubit::ProfileCubit(std::shared_ptr<GetProfileUseCase> getProfile,
                           std::shared_ptr<ResolveProfileLocationUseCase> resolveLocation,
                           std::shared_ptr<LogoutUseCase> logout,
                           std::shared_ptr<CurrentSessionService> session, QObject* parent)
    : QObject(parent)
    , m_getProfile(std::move(getProfile))
    , m_resolveLocation(std::move(resolveLocation))
    , m_logout(std::move(logout))
    , m_session(std::move(session)) {
    m_sessionConnection = connect(m_session.get(), &CurrentSessionService::changed, this, [this] {
        if (!m_closed) {
            // With a profile already shown, `showLoading` is false, so the old profile stays
            // visible until the new one replaces it.
            fireAndForget(loadProfile(!m_state.isSuccess()), tag,
                          QStringLiteral("Reloading the profile"));
        }
    });
}

ProfileCubit::~ProfileCubit() {
    close();
}

void ProfileCubit::close() {
    QObject::disconnect(m_sessionConnection);
    m_closed = true;
}

void ProfileCubit::emitState(ProfileState state) {
    // The `m_closed` check is what makes `close` final. The equality check drops updates that
    // change nothing visible.
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void ProfileCubit::startLoad() {
    fireAndForget(loadProfile(), tag, QStringLiteral("Loading the profile"));
}

void ProfileCubit::startRetry(int field) {
    // Values outside the field enum are ignored. For example, the host passes -1 for email and
    // account type, which have nothing to retry.
    if (field < 0 || field >= int(ProfileLocationFields::all.size())) {
        return;
    }
    fireAndForget(retryField(static_cast<ProfileLocationField>(field)), tag,
                  QStringLiteral("Looking a place up again"));
}

QCoro::Task<> ProfileCubit::loadProfile(bool showLoading) {
    // Taken before the await, so a load started meanwhile (or a logout) makes this result stale.
    const quint64 generation = ++m_generation;
    if (showLoading) {
        emitState(ProfileState::loading());
    }
    // Detects the cubit being destroyed while the request is pending.
    QPointer<ProfileCubit> self(this);
    auto getProfile = m_getProfile;
    auto request = getProfile->call();
    const ApiResult<ProfileEntity> result = co_await std::move(request);
    if (!self || m_closed || generation != m_generation) {
        co_return;
    }
    if (result.isFailure()) {
        // Only a `ProfileFailure` decides between "nobody signed in" and "account unavailable".
        // Every other failure becomes Error, carrying its message and kind.
        if (const auto* reason = result.failureAs<ProfileFailure>()) {
            emitState(reason->reason() == ProfileUnavailableReason::unauthenticated
                          ? ProfileState::unauthenticated()
                          : ProfileState::missingData());
        } else {
            emitState(ProfileState::error(result.failure().message(), result.failure().kind()));
        }
        co_return;
    }
    const ProfileEntity& profile = result.data();
    ProfileLocation location;
    // Index order must match `ProfileLocation::values`: a present `cityId` marks slot 1 loading,
    // and a missing one marks it not provided.
    const std::array<std::optional<qint64>, 4> ids{profile.countryId, profile.cityId,
                                                   profile.zoneId, profile.schoolId};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        location.values.at(i) =
            ids.at(i) ? ProfileFieldValue::loading() : ProfileFieldValue::notProvided();
    }
    // Published before the look-ups start, because each `lookUp` requires a Success state holding
    // this same profile before it may patch a field.
    emitState(ProfileState::success(profile, location));
    for (const ProfileLocationField field : ProfileLocationFields::all) {
        fireAndForget(lookUp(field, profile, generation), tag,
                      QStringLiteral("Looking up a place name"));
    }
}

QCoro::Task<> ProfileCubit::lookUp(ProfileLocationField field, ProfileEntity profile,
                                   quint64 generation) {
    QPointer<ProfileCubit> self(this);
    auto resolver = m_resolveLocation;
    auto resolving = resolver->resolveFor(field, profile);
    const ProfileFieldValue value = co_await std::move(resolving);
    // Only onto the load that asked, and only while the same profile is shown: a late answer
    // of an earlier load or of another account never reaches the screen.
    if (!self || m_closed || generation != m_generation || !m_state.isSuccess() ||
        m_state.profile != profile) {
        co_return;
    }
    // Patches the state as it is now, so answers arriving in any order each keep the fields
    // already filled by the others.
    emitState(m_state.withField(field, value));
}

QCoro::Task<> ProfileCubit::retryField(ProfileLocationField field) {
    // A retry without a shown profile has nothing to patch.
    if (m_closed || !m_state.isSuccess()) {
        co_return;
    }
    emitState(m_state.withField(field, ProfileFieldValue::loading()));
    // Uses the current generation, so a load started during the retry discards its answer.
    auto looking = lookUp(field, m_state.profile, m_generation);
    co_await std::move(looking);
}

QCoro::Task<> ProfileCubit::logout() {
    // Any pending load or look-up still holds the old generation and fails its check after this.
    ++m_generation;
    auto useCase = m_logout;
    auto running = useCase->call();
    co_await std::move(running);
}
