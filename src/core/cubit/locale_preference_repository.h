/*
 * The interface the language cubit depends on, and its implementation over local key-value
 * storage. Loading is synchronous so the cubit can build its state in its constructor; saving is a
 * task to be awaited.
 */
#pragma once

#include "core/localization/supported_locale.h"

#include <QCoro/QCoroTask>

#include <memory>

class LocalStorageService;

class LocalePreferenceRepository {
public:
    virtual ~LocalePreferenceRepository() = default;
    [[nodiscard]] virtual SupportedLocale load() const = 0;
    virtual QCoro::Task<> save(SupportedLocale locale) = 0;
};

class LocalePreferenceRepositoryImpl : public LocalePreferenceRepository {
public:
    static inline const QString storageKey = QStringLiteral("tallowmere.settings.locale");

    explicit LocalePreferenceRepositoryImpl(std::shared_ptr<LocalStorageService> storage);
    [[nodiscard]] SupportedLocale load() const override;
    QCoro::Task<> save(SupportedLocale locale) override;

private:
    std::shared_ptr<LocalStorageService> m_storage;
};
