#pragma once

#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/data/repositories/offline_auth_repository_impl.h"

#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <memory>

// Mona, the seed's student account.
inline const QString monaEmail = QStringLiteral("mona@tallowmere.test");
inline const QString monaPassword = QStringLiteral("Mona@12345");

// The account repositories against the local platform server, end to end through the
// application's API client, which sends the token the local datasource holds. A test class
// derives from it, starts m_server once and calls setUpAccounts after each reset of the server.
class PlatformAuthRig {
protected:
    void setUpAccounts(std::shared_ptr<AuthLocalDatasource> local,
                       std::shared_ptr<SecureTokenStorage> secrets,
                       LocalClock clock = SessionLifetime::systemClock(),
                       AuthInterceptor::UnauthorizedCallback onUnauthorized = {}) {
        m_api = m_server->apiClient([local] { return local->token(); }, std::move(onUnauthorized));
        m_remote = std::make_shared<AuthRemoteDatasource>(m_api);
        m_credentials =
            std::make_shared<OfflineCredentialStore>(std::move(secrets), true, std::move(clock));
        m_repository = std::make_shared<AuthRepositoryImpl>(m_remote, local, m_credentials);
        m_offline = std::make_shared<OfflineAuthRepositoryImpl>(m_credentials, local, m_repository);
    }

    // The request the library sends: true while the server accepts the token the client sends.
    bool tokenWorks() {
        try {
            auto request = m_api->get(QStringLiteral("/api/my-books"));
            (void)runTask(std::move(request));
            return true;
        } catch (const Failure&) {
            return false;
        }
    }

    std::unique_ptr<PlatformServerFixture> m_server;
    std::shared_ptr<ApiConsumer> m_api;
    std::shared_ptr<AuthRemoteDatasource> m_remote;
    std::shared_ptr<OfflineCredentialStore> m_credentials;
    std::shared_ptr<AuthRepositoryImpl> m_repository;
    std::shared_ptr<OfflineAuthRepositoryImpl> m_offline;
};
