/*
 * Keeps the language as its storage name under one key. load is synchronous and leaves a missing
 * or unknown value to SupportedLocales::fromStorage, while save awaits the storage write.
 */
#include "core/cubit/locale_preference_repository.h"

#include "core/services/storage/local_storage_service.h"

LocalePreferenceRepositoryImpl::LocalePreferenceRepositoryImpl(
    std::shared_ptr<LocalStorageService> storage)
    : m_storage(std::move(storage)) {}

SupportedLocale LocalePreferenceRepositoryImpl::load() const {
    return SupportedLocales::fromStorage(m_storage->getString(storageKey));
}

QCoro::Task<> LocalePreferenceRepositoryImpl::save(SupportedLocale locale) {
    co_await m_storage->setString(storageKey, SupportedLocales::name(locale));
}
