#pragma once

#include "core/localization/localized_text.h"
#include "features/profile/domain/entities/profile_location.h"

#include <QCoro/QCoroTask>

#include <optional>

// Place names found once, for when the lists cannot be loaded (offline).
class ProfileLocationNameCache {
public:
    virtual ~ProfileLocationNameCache() = default;
    [[nodiscard]] virtual std::optional<LocalizedText> read(ProfileLocationField field,
                                                            qint64 id) const = 0;
    // Completes when stored; an empty name writes nothing.
    virtual QCoro::Task<> write(ProfileLocationField field, qint64 id, LocalizedText name) = 0;
};
