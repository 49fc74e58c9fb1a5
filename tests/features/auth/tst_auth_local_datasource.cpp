/*
 * Checks how AuthLocalDatasource saves, restores, expires and clears sessions, using fake
 * key-value and secret stores and a ManualClock so lifetimes are tested at exact instants. init
 * sets the clock to 2025-01-31 10:20:30.123 and builds a fresh source each test. Remembered
 * sessions put the token in the secret store and the account JSON and created-at text in the
 * key-value store. A second instance over the same stores stands in for the next start of the app.
 * storePersisted writes raw store contents directly to set up states that saveSession would not
 * produce.
 */
#include "features/auth/data/datasources/auth_local_datasource.h"

#include "fake_stores.h"
#include "support/test_support.h"

#include <QTest>

namespace {
// Default id "7"; the other fields are fixed, so two calls compare equal and serialize to the same
// text.
UserAccountModel account(const QString& id = QStringLiteral("7")) {
    UserAccountModel model;
    model.id = id;
    model.fullName = QStringLiteral("Ada Lovelace");
    model.email = QStringLiteral("ada@school.example");
    model.role = UserRole::teacher;
    model.countryId = 12;
    return model;
}

// Builds a local-time instant; the time defaults to 10:00:00.000.
QDateTime at(int y, int m, int d, int h = 10, int min = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime);
}
} // namespace

class TestAuthLocalDatasource : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLocalStorage> m_local;
    std::shared_ptr<FakeSecretStore> m_secret;
    ManualClock m_clock;
    std::unique_ptr<AuthLocalDatasource> m_source;

    // The token is always written, even when empty; a missing optional leaves that key out of the
    // key-value store.
    void storePersisted(const QString& token, const std::optional<QString>& accountText,
                        const std::optional<QString>& createdAt) {
        m_secret->values.insert(SecureTokenStorage::tokenKey, token);
        if (accountText) {
            m_local->values.insert(AuthLocalDatasource::accountKey, *accountText);
        }
        if (createdAt) {
            m_local->values.insert(AuthLocalDatasource::createdAtKey, *createdAt);
        }
    }
    // Uses the model's own JSON dump, so stored account text can be compared as plain strings.
    static QString accountText(const UserAccountModel& model) {
        return QString::fromStdString(model.toJson().dump());
    }

private Q_SLOTS:
    void init() {
        m_local = std::make_shared<FakeLocalStorage>();
        m_secret = std::make_shared<FakeSecretStore>();
        m_clock.now = at(2025, 1, 31, 10, 20, 30, 123);
        m_source = std::make_unique<AuthLocalDatasource>(m_local, m_secret, m_clock.function());
    }

    void rememberedSessionIsStoredAndRestored() {
        runTask(m_source->saveSession(true, QStringLiteral("tok-123"), account()));
        QVERIFY(m_source->hasSession());
        QVERIFY(m_source->isPersisted());
        QCOMPARE(m_secret->values.value(SecureTokenStorage::tokenKey), QStringLiteral("tok-123"));
        QCOMPARE(m_local->values.value(AuthLocalDatasource::accountKey), accountText(account()));
        // Created-at keeps six fractional digits: the clock's 123 ms is stored as .123000.
        QCOMPARE(m_local->values.value(AuthLocalDatasource::createdAtKey),
                 QStringLiteral("2025-01-31T10:20:30.123000"));
        // The token never reaches the key-value store.
        for (const QString& value : std::as_const(m_local->values)) {
            QVERIFY(!value.contains(QStringLiteral("tok-123")));
        }

        // A new instance over the same stores has no session until restore() reads them.
        AuthLocalDatasource next(m_local, m_secret, m_clock.function());
        QVERIFY(!next.hasSession());
        const auto restored = runTask(next.restore());
        QCOMPARE(restored, std::optional<UserAccountModel>(account()));
        QCOMPARE(next.token(), std::optional<QString>("tok-123"));
        QVERIFY(next.isPersisted());
        QVERIFY(!next.lastRestoreWasExpired());
        // A restored remembered session is an online one, not an offline sign-in.
        QVERIFY(!next.offlineUser().has_value());
    }

    void sessionWithoutRememberMeWritesNothing() {
        runTask(m_source->saveSession(false, QStringLiteral("tok-123"), account()));
        QCOMPARE(m_source->token(), std::optional<QString>("tok-123"));
        QCOMPARE(m_source->account(), std::optional<UserAccountModel>(account()));
        QVERIFY(m_local->values.isEmpty());
        QVERIFY(m_secret->values.isEmpty());
        // A session that was never persisted is never reported as stale.
        QVERIFY(!m_source->isPersistedSessionStale());

        AuthLocalDatasource next(m_local, m_secret, m_clock.function());
        // Finding nothing to restore is not reported as an expiry.
        QVERIFY(!runTask(next.restore()).has_value());
        QVERIFY(!next.lastRestoreWasExpired());
    }

    void cacheUserRewritesOnlyPersistedSessions() {
        UserAccountModel renamed = account();
        renamed.fullName = QStringLiteral("Ada King");

        // Without remember-me, cacheUser changes only the in-memory account.
        runTask(m_source->saveSession(false, QStringLiteral("t"), account()));
        runTask(m_source->cacheUser(renamed));
        QCOMPARE(m_source->account(), std::optional<UserAccountModel>(renamed));
        QVERIFY(m_local->values.isEmpty());

        runTask(m_source->saveSession(true, QStringLiteral("t"), account()));
        const QString createdAt = m_local->values.value(AuthLocalDatasource::createdAtKey);
        // Moving five days on before caching shows that rewriting the account keeps the original
        // created-at, so caching never extends the lifetime.
        m_clock.now = m_clock.now.addDays(5);
        runTask(m_source->cacheUser(renamed));
        QCOMPARE(m_local->values.value(AuthLocalDatasource::accountKey), accountText(renamed));
        QCOMPARE(m_local->values.value(AuthLocalDatasource::createdAtKey), createdAt);
    }

    // What restore() makes of each stored state. Created-at "<absent>" leaves the key out.
    void restoreOutcomes_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("storesCleared");

        const QString good = accountText(account());
        // Every row but the two date-specific ones uses this created-at; the lifetime ends three
        // months later, 2025-04-15 08:30:00.
        const QString created = QStringLiteral("2025-01-15T08:30:00.000000");
        // One millisecond before that end, so the session is still valid.
        const QDateTime before = at(2025, 4, 15, 8, 29, 59, 999);
        QTest::newRow("within lifetime")
            << "t" << good << created << before << true << false << false;
        // Reaching the end exactly counts as expired and clears both stores.
        QTest::newRow("exactly three months")
            << "t" << good << created << at(2025, 4, 15, 8, 30) << false << true << true;
        // Three months after 30 November would be 30 February, clamped to 2026-02-28
        // 10:00:00.000001; one second later it has expired, and the microsecond text still parses.
        QTest::newRow("microsecond created-at, expired at the clamped day")
            << "t" << good << "2025-11-30T10:00:00.000001" << at(2026, 2, 28, 10, 0, 1) << false
            << true << true;
        // 30 November 2023 plus three months is 29 February 2024 10:00, which is still a minute
        // away at 09:59.
        QTest::newRow("leap day still valid") << "t" << good << "2023-11-30T10:00:00"
                                              << at(2024, 2, 29, 9, 59) << true << false << false;
        // Unparseable created-at text counts as expired and clears the stores.
        QTest::newRow("created-at not a date")
            << "t" << good << "someday" << before << false << true << true;
        // A missing or unreadable account is not an expiry, but the stores are still cleared.
        QTest::newRow("no account record")
            << "t"
            << "<absent>" << created << before << false << false << true;
        QTest::newRow("account not JSON") << "t"
                                          << "{oops" << created << before << false << false << true;
        QTest::newRow("account not an object")
            << "t"
            << "[1,2]" << created << before << false << false << true;
        // With an empty token nothing is restored, yet the stored keys are left in place.
        QTest::newRow("empty token leaves the keys")
            << "" << good << created << before << false << false << false;
    }
    void restoreOutcomes() {
        QFETCH(QString, token);
        QFETCH(QString, account);
        QFETCH(QString, createdAt);
        QFETCH(QDateTime, now);
        QFETCH(bool, restored);
        QFETCH(bool, expired);
        QFETCH(bool, storesCleared);

        const auto given = [](const QString& v) {
            // The "<absent>" marker becomes nullopt so storePersisted leaves that key out.
            return v == QLatin1String("<absent>") ? std::nullopt : std::optional<QString>(v);
        };
        storePersisted(token, given(account), given(createdAt));
        m_clock.now = now;

        const auto result = runTask(m_source->restore());
        QCOMPARE(result.has_value(), restored);
        QCOMPARE(m_source->hasSession(), restored);
        QCOMPARE(m_source->isPersisted(), restored);
        QCOMPARE(m_source->lastRestoreWasExpired(), expired);
        // In cleared cases both stores and the in-memory account must be empty; otherwise only the
        // key-value store is checked for leftovers.
        if (storesCleared) {
            QVERIFY(m_secret->values.isEmpty());
            QVERIFY(m_local->values.isEmpty());
            QVERIFY(!m_source->account().has_value());
        } else {
            QVERIFY(!m_local->values.isEmpty());
        }
    }

    void missingCreatedAtGetsAFullLifetime() {
        // Without created-at, restore still succeeds and writes the current clock time, so the
        // lifetime starts from now.
        storePersisted("t", accountText(account()), std::nullopt);
        QVERIFY(runTask(m_source->restore()).has_value());
        QCOMPARE(m_local->values.value(AuthLocalDatasource::createdAtKey),
                 SessionLifetime::toStorageText(m_clock.now));
        QVERIFY(!m_source->isPersistedSessionStale());
    }

    void restoreAfterExpiryResetsTheFlag() {
        storePersisted("t", accountText(account()), QStringLiteral("2020-01-01T00:00:00"));
        QVERIFY(!runTask(m_source->restore()).has_value());
        QVERIFY(m_source->lastRestoreWasExpired());
        // The flag describes only the latest restore: the first one cleared the stores, so the
        // second finds nothing and reports no expiry.
        QVERIFY(!runTask(m_source->restore()).has_value());
        QVERIFY(!m_source->lastRestoreWasExpired());
    }

    void staleness() {
        runTask(m_source->saveSession(true, QStringLiteral("t"), account()));
        QVERIFY(!m_source->isPersistedSessionStale());
        // The clock has not moved since saveSession, so this is one millisecond before the saved
        // session's expiry; one more millisecond makes it stale.
        m_clock.now = SessionLifetime::expiryOf(m_clock.now).addMSecs(-1);
        QVERIFY(!m_source->isPersistedSessionStale());
        m_clock.now = m_clock.now.addMSecs(1);
        QVERIFY(m_source->isPersistedSessionStale());

        m_local->values.insert(AuthLocalDatasource::createdAtKey, QStringLiteral("bad"));
        // 2025-02-01 is well inside the lifetime, so the staleness that follows comes only from
        // the bad or missing created-at.
        m_clock.now = at(2025, 2, 1);
        QVERIFY(m_source->isPersistedSessionStale());
        m_local->values.remove(AuthLocalDatasource::createdAtKey);
        QVERIFY(m_source->isPersistedSessionStale());
    }

    void offlineSessionAndClear() {
        runTask(m_source->saveSession(true, QStringLiteral("t"), account()));
        QVERIFY(!m_source->offlineUser().has_value());

        // An offline session replaces the online one in memory: no session, token or persisted
        // flag, and it is never stale.
        m_source->startOfflineSession(account(QStringLiteral("9")));
        QVERIFY(!m_source->hasSession());
        QVERIFY(!m_source->token().has_value());
        QVERIFY(!m_source->isPersisted());
        QCOMPARE(m_source->offlineUser()->id, QStringLiteral("9"));
        QVERIFY(!m_source->isPersistedSessionStale());

        // clear() also empties both stores that the earlier remembered session had written.
        runTask(m_source->clear());
        QVERIFY(!m_source->offlineUser().has_value());
        QVERIFY(!m_source->account().has_value());
        QVERIFY(m_secret->values.isEmpty());
        QVERIFY(m_local->values.isEmpty());
    }
};

// Runs this class with a non-GUI application object.
QTEST_GUILESS_MAIN(TestAuthLocalDatasource)
#include "tst_auth_local_datasource.moc"
