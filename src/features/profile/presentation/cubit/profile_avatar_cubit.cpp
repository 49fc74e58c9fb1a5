/*
 * Keeps one role's avatar choice. `load` takes the stored id or falls back to the role's first
 * option. `select` publishes a valid new choice first and only then saves it through the
 * repository. `emitState` signals only on a real change.
 */
#include "features/profile/presentation/cubit/profile_avatar_cubit.h"

ProfileAvatarCubit::ProfileAvatarCubit(std::shared_ptr<ProfileAvatarRepository> repository,
                                       QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository)) {}

void ProfileAvatarCubit::emitState(ProfileAvatarState state) {
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void ProfileAvatarCubit::load(UserRole role) {
    const auto stored = m_repository->loadSelectedId(role);
    emitState({role, stored.value_or(ProfileAvatarOption::forRole(role).constFirst().id)});
}

QCoro::Task<> ProfileAvatarCubit::select(ProfileAvatarOption option) {
    // Rejects options outside the current role's list, and re-selection of the current id, before
    // anything is shown or written.
    if (option.role != m_state.role || option.id == m_state.selectedId ||
        !m_state.options().contains(option)) {
        co_return;
    }
    emitState({m_state.role, option.id});
    // A local copy, so this frame owns the repository while the save is awaited.
    auto repository = m_repository;
    auto saving = repository->saveSelectedId(option.id);
    co_await std::move(saving);
}
