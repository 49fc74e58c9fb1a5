#pragma once

#include "features/profile/domain/repositories/profile_location_name_cache.h"

#include <memory>

class LocalStorageService;

// The names as one JSON object in the key-value store, {"country:12": {"en": …, "ar": …}, …},
// device-wide and never pruned. A damaged entry reads as an empty cache and is replaced by the
// next write.
class LocalProfileLocationNameCache : public ProfileLocationNameCache {
public:
    static inline const QString storageKey = QStringLiteral("profile_location_name_cache");

    explicit LocalProfileLocationNameCache(std::shared_ptr<LocalStorageService> store);

    [[nodiscard]] std::optional<LocalizedText> read(ProfileLocationField field,
                                                    qint64 id) const override;
    QCoro::Task<> write(ProfileLocationField field, qint64 id, LocalizedText name) override;

private:
    std::shared_ptr<LocalStorageService> m_store;
};
