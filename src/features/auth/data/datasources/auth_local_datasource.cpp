/*
 * Keeps the signed-in session in memory and, when asked, mirrors it into two stores: the token in
 * the secret store, and the account JSON and creation date in the local store. saveSession writes
 * the token, then the account, then the date, and undoes partial writes on failure. restore reads
 * them back in that order, and clear removes them. Each begin or end of a session bumps
 * m_generation, so a save still suspended can see it was overtaken and leave the stores alone.
 */
#include "features/auth/data/datasources/auth_local_datasource.h"

#include "core/services/storage/local_storage_service.h"
#include "core/services/storage/secure_token_storage.h"
#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"

#include <stdexcept>

namespace {
const QString logTag = QStringLiteral("AUTH/session");

// Serialises the account to JSON text; storedAccount parses it back.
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

QCoro::Task<bool> AuthLocalDatasource::saveSession(bool rememberMe, QString token,
                                                   UserAccountModel account) {
    ++m_generation;
    m_token = token;
    m_account = account;
    m_persisted = rememberMe;
    if (!rememberMe) {
        co_return true;
    }
    // Snapshot taken before the first await; comparing it afterwards shows whether a clear,
    // restore or newer save ran while this one was suspended.
    const quint64 generation = m_generation;
    try {
        // Tasks are built before they are awaited: GCC 12 mishandles temporaries inside co_await.
        auto writeToken = m_secretStore->writeToken(token);
        co_await std::move(writeToken);
        auto writeAccount = m_localStore->setString(accountKey, accountText(account));
        if (!co_await std::move(writeAccount)) {
            throw std::runtime_error("the account record was not stored");
        }
        auto writeCreatedAt =
            m_localStore->setString(createdAtKey, SessionLifetime::toStorageText(m_clock()));
        if (!co_await std::move(writeCreatedAt)) {
            throw std::runtime_error("the session date was not stored");
        }
        co_return true;
    } catch (...) {
        AppLogger::w(QStringLiteral("session kept for this run only, not stored: ") +
                         exceptionText(std::current_exception()),
                     logTag);
    }
    if (m_generation != generation) {
        // Another session began or the session ended meanwhile; its stores are its own.
        co_return false;
    }
    // Only this save's own failure reaches here, so turning persistence off cannot hide a newer
    // session's stores.
    m_persisted = false;
    // Whatever part was written goes, so that the next start finds no half session.
    try {
        auto removeToken = m_secretStore->deleteToken();
        co_await std::move(removeToken);
    } catch (...) { // NOLINT(bugprone-empty-catch): the rest of the session goes all the same.
    }
    auto removeAccount = m_localStore->remove(accountKey);
    co_await std::move(removeAccount);
    auto removeCreatedAt = m_localStore->remove(createdAtKey);
    co_await std::move(removeCreatedAt);
    co_return false;
}

// Touches only the account record: the token, the date and the generation stay as they are, and
// nothing is written for a session kept in memory only.
QCoro::Task<> AuthLocalDatasource::cacheUser(UserAccountModel account) {
    m_account = account;
    if (m_persisted) {
        auto write = m_localStore->setString(accountKey, accountText(account));
        co_await std::move(write);
    }
}

// Gives nothing for a missing key, text that parses to a discarded or non-object value, or an
// account that fromJson rejects with UserAccountFormatError.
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
    // An empty token counts as none, and nothing is removed from the stores in that case.
    if (!token || token->isEmpty()) {
        m_lastRestoreWasExpired = false;
        co_return std::nullopt;
    }

    std::optional<UserAccountModel> account = storedAccount();
    // A token whose account cannot be read is damaged, so clear() removes the token as well.
    if (!account) {
        m_lastRestoreWasExpired = false;
        co_await clear();
        co_return std::nullopt;
    }

    std::optional<QDateTime> createdAt;
    const auto createdAtText = m_localStore->getString(createdAtKey);
    if (createdAtText) {
        // An unreadable date leaves createdAt empty and falls through to the expired branch below.
        createdAt = SessionLifetime::parseStorageText(*createdAtText);
    } else {
        // A session stored without its date gets a full lifetime from now.
        createdAt = m_clock();
        auto write =
            m_localStore->setString(createdAtKey, SessionLifetime::toStorageText(*createdAt));
        co_await std::move(write);
    }

    if (createdAt && !SessionLifetime::isExpired(*createdAt, m_clock())) {
        // A successful restore begins a session like saveSession does, marked persisted so later
        // cacheUser calls write through.
        ++m_generation;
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

// Memory is cleared before any await, so requests made meanwhile already go without a token. A
// token-deletion error is held until both local records are gone and then rethrown.
QCoro::Task<> AuthLocalDatasource::clear() {
    ++m_generation;
    m_token.reset();
    m_account.reset();
    m_persisted = false;
    std::exception_ptr tokenError;
    try {
        auto deleteToken = m_secretStore->deleteToken();
        co_await std::move(deleteToken);
    } catch (...) {
        tokenError = std::current_exception();
    }
    auto removeAccount = m_localStore->remove(accountKey);
    co_await std::move(removeAccount);
    auto removeCreatedAt = m_localStore->remove(createdAtKey);
    co_await std::move(removeCreatedAt);
    if (tokenError) {
        std::rethrow_exception(tokenError);
    }
}

// With no token, hasSession() is false and offlineUser() returns this account; nothing is written.
void AuthLocalDatasource::startOfflineSession(UserAccountModel account) {
    ++m_generation;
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

// A session kept in memory only is never stale; a persisted one with a missing or unreadable date
// always is.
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
