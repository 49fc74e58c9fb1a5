/*
 * Declares the two-value theme preference, the load and save interface the theme cubit depends on,
 * and its implementation over local storage.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class LocalStorageService;

// Light or dark, in this order; stored under "tallowmere.settings.theme" as the value's name.
enum class AppThemePreference { light, dark };

class ThemePreferenceRepository {
public:
    virtual ~ThemePreferenceRepository() = default;
    // Synchronous, so the cubit can set its state in its constructor; save is a task because the
    // storage write is awaited.
    [[nodiscard]] virtual AppThemePreference load() const = 0;
    virtual QCoro::Task<> save(AppThemePreference preference) = 0;
};

class ThemePreferenceRepositoryImpl : public ThemePreferenceRepository {
public:
    static inline const QString storageKey = QStringLiteral("tallowmere.settings.theme");

    explicit ThemePreferenceRepositoryImpl(std::shared_ptr<LocalStorageService> storage);
    [[nodiscard]] AppThemePreference load() const override;
    QCoro::Task<> save(AppThemePreference preference) override;

private:
    std::shared_ptr<LocalStorageService> m_storage;
};
