#pragma once

#include "features/profile/domain/repositories/profile_avatar_repository.h"
#include "features/profile/presentation/cubit/profile_avatar_state.h"

#include <QObject>

#include <memory>

// The avatar of the profile screen: the stored choice of the role, or its first picture.
class ProfileAvatarCubit : public QObject {
    Q_OBJECT
public:
    explicit ProfileAvatarCubit(std::shared_ptr<ProfileAvatarRepository> repository,
                                QObject* parent = nullptr);

    [[nodiscard]] const ProfileAvatarState& state() const { return m_state; }

    // A stored id of another role is ignored (and kept as it is).
    void load(UserRole role);
    // Shown at once, then stored; an option of another role, or the one already chosen,
    // changes nothing and writes nothing.
    QCoro::Task<> select(ProfileAvatarOption option);

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(ProfileAvatarState state);

    std::shared_ptr<ProfileAvatarRepository> m_repository;
    ProfileAvatarState m_state;
};
