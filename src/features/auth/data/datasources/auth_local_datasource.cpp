#include "features/auth/data/datasources/auth_local_datasource.h"

#include "core/services/storage/local_storage_service.h"
#include "core/services/storage/secure_token_storage.h"

namespace {
QString accountText(const UserAccountModel& account) {
    return JsonText::toQString(account.toJson().dump());
}
} // namespace

AuthLocalDatasource::AuthLocalDatasource(std::shared_ptr<LocalStorageService> localStore,
                                         std::shared_ptr<SecureTokenStorage> secretStore,
                                         LocalClock clock)
    : m_localStore(std::move(localStore))
    , m_secretStore(std::move(secretStore))
    , m_clock(std::move(clock)) {}

QCoro::Task<> AuthLocalDatasource::saveSession(bool rememberMe, QString token,
                                               UserAccountModel account) {
    m_token = token;
    m_account = account;
    m_persisted = rememberMe;
    if (!rememberMe) {
        co_return;
    }
    // Tasks are built before they are awaited: GCC 12 mishandles temporaries inside co_await.
    auto writeToken = m_secretStore->writeToken(token);
    co_await std::move(writeToken);
    auto writeAccount = m_localStore->setString(accountKey, accountText(account));
    co_await std::move(writeAccount);
    auto writeCreatedAt =
        m_localStore->setString(createdAtKey, SessionLifetime::toStorageText(m_clock()));
    co_await std::move(writeCreatedAt);
}

QCoro::Task<> AuthLocalDatasource::cacheUser(UserAccountModel account) {
    m_account = account;
    if (m_persisted) {
        auto write = m_localStore->setString(accountKey, accountText(account));
        co_await std::move(write);
    }
}

std::optional<UserAccountModel> AuthLocalDatasource::storedAccount() const {
    const auto text = m_localStore->getString(accountKey);
    if (!text) {
        return std::nullopt;
    }
    const Json json = JsonText::parse(text->toUtf8());
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    try {
        return UserAccountModel::fromJson(json);
    } catch (const UserAccountFormatError&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<UserAccountModel>> AuthLocalDatasource::restore() {
    const std::optional<QString> token = co_await m_secretStore->readToken();
    if (!token || token->isEmpty()) {
        m_lastRestoreWasExpired = false;
        co_return std::nullopt;
    }

    std::optional<UserAccountModel> account = storedAccount();
    if (!account) {
        m_lastRestoreWasExpired = false;
        co_await clear();
        co_return std::nullopt;
    }

    std::optional<QDateTime> createdAt;
    const auto createdAtText = m_localStore->getString(createdAtKey);
    if (createdAtText) {
        createdAt = SessionLifetime::parseStorageText(*createdAtText);
    } else {
        // A session stored without its date gets a full lifetime from now.
        createdAt = m_clock();
        auto write =
            m_localStore->setString(createdAtKey, SessionLifetime::toStorageText(*createdAt));
        co_await std::move(write);
    }

    if (createdAt && !SessionLifetime::isExpired(*createdAt, m_clock())) {
        m_token = token;
        m_account = account;
        m_persisted = true;
        m_lastRestoreWasExpired = false;
        co_return account;
    }

    m_lastRestoreWasExpired = true;
    co_await clear();
    co_return std::nullopt;
}

QCoro::Task<> AuthLocalDatasource::clear() {
    m_token.reset();
    m_account.reset();
    m_persisted = false;
    co_await m_secretStore->deleteToken();
    auto removeAccount = m_localStore->remove(accountKey);
    co_await std::move(removeAccount);
    auto removeCreatedAt = m_localStore->remove(createdAtKey);
    co_await std::move(removeCreatedAt);
}

void AuthLocalDatasource::startOfflineSession(UserAccountModel account) {
    m_token.reset();
    m_account = std::move(account);
    m_persisted = false;
}

std::optional<UserAccountModel> AuthLocalDatasource::offlineUser() const {
    if (hasSession()) {
        return std::nullopt;
    }
    return m_account;
}

bool AuthLocalDatasource::isPersistedSessionStale() const {
    if (!m_persisted) {
        return false;
    }
    const auto text = m_localStore->getString(createdAtKey);
    const auto createdAt = text ? SessionLifetime::parseStorageText(*text) : std::nullopt;
    if (!createdAt) {
        return true;
    }
    return SessionLifetime::isExpired(*createdAt, m_clock());
}
