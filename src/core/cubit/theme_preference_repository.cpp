/*
 * Stores the theme as "dark" or "light" under one key. load accepts only an exact "dark", so a
 * missing, empty, padded or differently cased value reads as light.
 */
#include "core/cubit/theme_preference_repository.h"

#include "core/services/storage/local_storage_service.h"

ThemePreferenceRepositoryImpl::ThemePreferenceRepositoryImpl(
    std::shared_ptr<LocalStorageService> storage)
    : m_storage(std::move(storage)) {}

AppThemePreference ThemePreferenceRepositoryImpl::load() const {
    // Exact name only, not trimmed: anything else is the light theme.
    const auto stored = m_storage->getString(storageKey);
    return stored && *stored == QLatin1String("dark") ? AppThemePreference::dark
                                                      : AppThemePreference::light;
}

QCoro::Task<> ThemePreferenceRepositoryImpl::save(AppThemePreference preference) {
    // Every preference but dark is written as "light", matching what load accepts.
    const QString name =
        preference == AppThemePreference::dark ? QStringLiteral("dark") : QStringLiteral("light");
    co_await m_storage->setString(storageKey, name);
}
