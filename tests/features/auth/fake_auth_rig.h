#pragma once

#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/data/repositories/auth_repository_impl.h"

#include "fake_api.h"
#include "fake_stores.h"

#include <memory>

// The accounts repository with the server and both stores faked, on a clock the test moves. A
// test class derives from it and calls setUpAuthRig in init() to start each test afresh.
class FakeAuthRig {
protected:
    void setUpAuthRig() {
        m_api = std::make_shared<FakeApiConsumer>();
        m_localStore = std::make_shared<FakeLocalStorage>();
        m_secretStore = std::make_shared<FakeSecretStore>();
        m_clock.now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime);
        m_local =
            std::make_shared<AuthLocalDatasource>(m_localStore, m_secretStore, m_clock.function());
        m_credentials =
            std::make_shared<OfflineCredentialStore>(m_secretStore, true, m_clock.function());
        m_repository = std::make_shared<AuthRepositoryImpl>(
            std::make_shared<AuthRemoteDatasource>(m_api), m_local, m_credentials);
    }

    // A second repository over the same stores, as the next start of the application builds it.
    [[nodiscard]] std::shared_ptr<AuthRepositoryImpl> reopenedRepository() {
        return std::make_shared<AuthRepositoryImpl>(
            std::make_shared<AuthRemoteDatasource>(m_api),
            std::make_shared<AuthLocalDatasource>(m_localStore, m_secretStore, m_clock.function()),
            m_credentials);
    }

    std::shared_ptr<FakeApiConsumer> m_api;
    std::shared_ptr<FakeLocalStorage> m_localStore;
    std::shared_ptr<FakeSecretStore> m_secretStore;
    ManualClock m_clock;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<OfflineCredentialStore> m_credentials;
    std::shared_ptr<AuthRepositoryImpl> m_repository;
};
