#pragma once

#include "json_support.h"
#include "seed_data.h"

#include <QHash>
#include <QSet>
#include <QString>

// The mutable side of the server: accounts, issued tokens, mailed codes and redeemed access
// codes. Starts from the seed and returns to it on reset.
class ServerState {
public:
    enum class CodePurpose { signup, passwordReset };

    // `settings` is what GET /api/settings publishes (app_version, download_link) until a
    // control request changes it; reset() returns to it.
    ServerState(SeedData seed, QString fixedCode, Json settings);

    void reset();
    [[nodiscard]] const SeedData& seed() const { return m_seed; }

    // The published settings; members may hold any JSON value, to test how clients read them.
    [[nodiscard]] const Json& settings() const { return m_settings; }
    // Replaces the members that `changes` names.
    void changeSettings(const Json& changes);

    // By e-mail address or user name, ignoring letter case and surrounding blanks.
    [[nodiscard]] Account* accountByLogin(const QString& login);
    [[nodiscard]] Account* accountForToken(const QString& token);
    [[nodiscard]] bool emailTaken(const QString& email, int exceptId = 0) const;
    [[nodiscard]] bool usernameTaken(const QString& username, int exceptId = 0) const;
    Account& createAccount(Account account, const QString& password);

    [[nodiscard]] static bool passwordMatches(const Account& account, const QString& password);
    void setPassword(Account& account, const QString& password);

    QString issueToken(int accountId);
    void revokeToken(const QString& token);
    void revokeTokensOf(int accountId);

    // Mails (prints) a new code for the account and remembers it for the purpose.
    void sendCode(const Account& account, CodePurpose purpose);
    // True and forgets the code when it matches the one last sent for the purpose.
    bool takeCode(const Account& account, CodePurpose purpose, const QString& code);

    // Accounts that verified a reset code and may now set a new password.
    QSet<int> resetVerified;

    [[nodiscard]] AccessCode* accessCode(const QString& code);

private:
    SeedData m_seed;
    QString m_fixedCode;
    Json m_startSettings;
    Json m_settings;
    QList<Account> m_accounts;
    QList<AccessCode> m_codes;
    QHash<QString, int> m_tokens;
    QHash<QPair<int, int>, QString> m_mailedCodes; // (account id, purpose) → code
};
