#pragma once

#include "core/enums/user_role.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The avatar each user chose on this device.
class ProfileAvatarRepository {
public:
    virtual ~ProfileAvatarRepository() = default;
    // The signed-in user's stored choice when it is one of `role`'s options; nothing otherwise.
    [[nodiscard]] virtual std::optional<QString> loadSelectedId(UserRole role) const = 0;
    // Stored only while somebody is signed in.
    virtual QCoro::Task<> saveSelectedId(QString id) = 0;
};
