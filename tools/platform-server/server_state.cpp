/*
 * Keeps the server's mutable state: accounts and access codes copied from the seed, tokens mapped
 * to account ids, mailed codes keyed by account and purpose, and the published settings. reset,
 * also called by the constructor, restores all of these, so a run can start over without a
 * restart. A password is stored as hex SHA-256 of the salt bytes followed by the UTF-8 password;
 * digests and mailed codes are compared in constant time.
 */
#include "server_state.h"

#include <QCryptographicHash>

#include <QRandomGenerator>
#include <algorithm>

#include <cstdio>

namespace {

QByteArray digestOf(const QByteArray& saltHex, const QString& password) {
    // The salt is decoded from hex before hashing, and toHex gives lowercase output.
    return QCryptographicHash::hash(QByteArray::fromHex(saltHex) + password.toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex();
}

// Compares without an early exit so that the time taken does not tell how much matched.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    // Differing lengths return at once, so only the length, not the content, shows in the timing.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// Each random byte becomes two hex characters: 16 bytes give a 32-character salt, 24 give a
// 48-character token.
QByteArray randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toHex();
}

} // namespace

ServerState::ServerState(SeedData seed, QString fixedCode, Json settings)
    : m_seed(std::move(seed))
    , m_fixedCode(std::move(fixedCode))
    , m_startSettings(std::move(settings)) {
    reset();
}

void ServerState::reset() {
    m_accounts = m_seed.accounts;
    m_codes = m_seed.codes;
    m_tokens.clear();
    m_mailedCodes.clear();
    // Pending password resets are cleared too, so none survives a reset.
    resetVerified.clear();
    m_settings = m_startSettings;
}

// Only top-level members are replaced, each as a whole: {"app_version":"9"} leaves download_link
// as it was.
void ServerState::changeSettings(const Json& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        m_settings[it.key()] = it.value();
    }
}

Account* ServerState::accountByLogin(const QString& login) {
    const QString wanted = login.trimmed();
    // A blank login never matches, even an account whose e-mail or user name is empty.
    if (wanted.isEmpty()) {
        return nullptr;
    }
    // The first account whose e-mail or user name matches wins.
    for (Account& account : m_accounts) {
        if (account.email.compare(wanted, Qt::CaseInsensitive) == 0 ||
            account.username.compare(wanted, Qt::CaseInsensitive) == 0) {
            return &account;
        }
    }
    return nullptr;
}

Account* ServerState::accountForToken(const QString& token) {
    const auto found = m_tokens.constFind(token);
    // An empty token, an unknown token, or a token whose account id is not in m_accounts all give
    // nullptr.
    if (token.isEmpty() || found == m_tokens.constEnd()) {
        return nullptr;
    }
    for (Account& account : m_accounts) {
        if (account.id == found.value()) {
            return &account;
        }
    }
    return nullptr;
}

bool ServerState::emailTaken(const QString& email, int exceptId) const {
    return std::any_of(m_accounts.begin(), m_accounts.end(), [&](const Account& account) {
        // Only the argument is trimmed; stored e-mail addresses are compared as they stand.
        return account.id != exceptId &&
               account.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

bool ServerState::usernameTaken(const QString& username, int exceptId) const {
    return std::any_of(m_accounts.begin(), m_accounts.end(), [&](const Account& account) {
        return account.id != exceptId &&
               account.username.compare(username.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

// The new id is one above the largest existing id: ids 1, 2 and 7 give 8, and an empty list gives
// 1. The returned reference points into m_accounts, so a later append can invalidate it.
Account& ServerState::createAccount(Account account, const QString& password) {
    int nextId = 1;
    for (const Account& existing : m_accounts) {
        nextId = qMax(nextId, existing.id + 1);
    }
    account.id = nextId;
    setPassword(account, password);
    m_accounts.append(std::move(account));
    return m_accounts.last();
}

bool ServerState::passwordMatches(const Account& account, const QString& password) {
    return constantTimeEquals(digestOf(account.salt, password), account.digest);
}

void ServerState::setPassword(Account& account, const QString& password) {
    // Every call draws a new salt, so the same password gives a different digest each time.
    account.salt = randomHex(16);
    account.digest = digestOf(account.salt, password);
}

QString ServerState::issueToken(int accountId) {
    const QString token = QString::fromLatin1(randomHex(24));
    // Tokens are only added, so one account can hold several tokens at once.
    m_tokens.insert(token, accountId);
    return token;
}

void ServerState::revokeToken(const QString& token) {
    m_tokens.remove(token);
}

void ServerState::revokeTokensOf(int accountId) {
    // Removes every token of the account, signing it out of all sessions.
    m_tokens.removeIf([accountId](const auto& entry) { return entry.value() == accountId; });
}

void ServerState::sendCode(const Account& account, CodePurpose purpose) {
    // A non-empty fixed code is used every time; otherwise a random number below 1000000 is padded
    // to six digits, so 42 becomes "000042".
    QString code = m_fixedCode;
    if (code.isEmpty()) {
        code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                        QLatin1Char('0'));
    }
    // insert replaces any earlier code for the same account and purpose, so only the last one sent
    // is accepted.
    m_mailedCodes.insert({account.id, static_cast<int>(purpose)}, code);
    std::printf("[mail] code for %s: %s\n", qPrintable(account.email), qPrintable(code));
    std::fflush(stdout);
}

bool ServerState::takeCode(const Account& account, CodePurpose purpose, const QString& code) {
    const QPair<int, int> key{account.id, static_cast<int>(purpose)};
    const auto found = m_mailedCodes.constFind(key);
    if (found == m_mailedCodes.constEnd() ||
        !constantTimeEquals(found.value().toUtf8(), code.trimmed().toUtf8())) {
        return false;
    }
    // Removing the code on success makes each code usable only once.
    m_mailedCodes.remove(key);
    return true;
}

AccessCode* ServerState::accessCode(const QString& code) {
    for (AccessCode& entry : m_codes) {
        // Matching trims the argument and ignores letter case; the pointer into m_codes lasts
        // until reset replaces the list.
        if (entry.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    return nullptr;
}
