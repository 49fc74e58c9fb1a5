/*
 * Exercises OfflineCredentialStore on its own, over fake, in-memory, chunked and slow secret
 * stores, with a ManualClock as its only time source. The store keeps every saved account as one
 * JSON array under storageKey, and stored() parses that raw value so tests can check entry order,
 * key names and the date format directly. Each test saves accounts, moves the clock or breaks or
 * limits the secret store, then checks what the store's calls return and what stays written. An
 * entry is valid for three months from its first save; reads only hide expired entries, while
 * saves purge them.
 */
#include "core/services/storage/chunked_secure_token_storage.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/data/repositories/offline_auth_repository_impl.h"

#include "app_logger_capture.h"
#include "fake_stores.h"
#include "support/slow_secret_store.h"
#include "support/test_support.h"

#include <QTest>

namespace {
// Builds a minimal account whose full name is derived from the id; other fields stay default.
UserAccountModel account(const QString& id, const QString& email, const QString& username) {
    UserAccountModel model;
    model.id = id;
    model.fullName = QStringLiteral("User ") + id;
    model.email = email;
    model.username = username;
    return model;
}
// One fixed password, so log lines can be checked for never containing it.
const QString secretPassword = QStringLiteral("s3cret-Pa55");

// A student record as the server sends it, with the place names in Arabic.
UserAccountModel classmate(int i) {
    // The long text fields make each entry large enough that, within six accounts, an unsplit save
    // passes the 2,560-byte limit; the numbered fields keep entries distinct.
    const QString n = QString::number(i);
    UserAccountModel user = account(n, "student" + n + "@school.example", "student." + n);
    user.fullName = QStringLiteral("الطالبة مريم عبد الرحمن محمود ") + n;
    user.school = QStringLiteral("مدرسة النور الرسمية للغات - الإدارة التعليمية بمصر الجديدة");
    user.city = QStringLiteral("القاهرة");
    user.region = QStringLiteral("مصر الجديدة");
    user.country = QStringLiteral("جمهورية مصر العربية");
    user.countryId = 1;
    user.cityId = 10;
    user.zoneId = 100;
    user.schoolId = 1000 + i;
    return user;
}
} // namespace

class TestOfflineCredentialStore : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeSecretStore> m_secret;
    ManualClock m_clock;
    std::unique_ptr<OfflineCredentialStore> m_store;

    // Parses the raw array the store wrote; use it only while the key holds JSON.
    Json stored() const {
        return Json::parse(
            m_secret->values.value(OfflineCredentialStore::storageKey).toStdString());
    }
    std::optional<OfflineCredentialModel> find(const QString& login) {
        return runTask(m_store->findByIdentifier(login));
    }

private Q_SLOTS:
    void init() {
        m_secret = std::make_shared<FakeSecretStore>();
        // A fixed local start time makes expiry boundaries and the stored date text predictable.
        m_clock.now = QDateTime(QDate(2025, 1, 31), QTime(9, 0), Qt::LocalTime);
        m_store = std::make_unique<OfflineCredentialStore>(m_secret, true, m_clock.function());
    }

    // Saved identifiers are the trimmed, lower-cased typed text plus the account's e-mail and user
    // name; lookups normalise the same way, so only whole matches count and a prefix or empty text
    // finds nothing.
    void identifiersMatchInAnyCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("as used") << "  Ada.L  " << true;
        QTest::newRow("lower case") << "ada.l" << true;
        QTest::newRow("upper case with spaces") << " ADA.L\t" << true;
        QTest::newRow("email") << "ADA@School.example" << true;
        QTest::newRow("username") << "ada_user" << true;
        QTest::newRow("another") << "bob" << false;
        QTest::newRow("prefix") << "ada" << false;
        QTest::newRow("empty") << "" << false;
    }
    void identifiersMatchInAnyCase() {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        runTask(m_store->save(QStringLiteral("  Ada.L  "), secretPassword,
                              account("1", "ada@school.example", "ada_user")));
        QCOMPARE(find(typed).has_value(), found);
    }

    void storedForm() {
        runTask(m_store->save(QStringLiteral(" Ada@School.Example "), secretPassword,
                              account("1", "ada@school.example", "Ada_User")));
        const Json json = stored();
        QVERIFY(json.is_array());
        QCOMPARE(json.size(), std::size_t(1));
        // The typed text equals the e-mail once trimmed and lower-cased, so the two merge, and the
        // user name is lower-cased too, leaving two identifiers.
        QVERIFY(json[0]["identifiers"] == Json::array({"ada@school.example", "ada_user"}));
        QStringList keys;
        for (const auto& item : json[0].items()) {
            keys.append(QString::fromStdString(item.key()));
        }
        QCOMPARE(keys, QStringList({"identifiers", "password", "user", "firstSignedInAt"}));
        // The first sign-in time is written as local time with six fractional digits and no zone,
        // after the key order is checked as well as the keys.
        QCOMPARE(QString::fromStdString(json[0]["firstSignedInAt"].get<std::string>()),
                 QStringLiteral("2025-01-31T09:00:00.000000"));
        QCOMPARE(find("ada@school.example")->loginIdentifier(),
                 QStringLiteral("ada@school.example"));
    }

    void resavingKeepsFirstSignedInAtAndOrder() {
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        const QDateTime first = m_clock.now;
        m_clock.now = m_clock.now.addDays(10);
        // Saving account 1 again ten days later, its e-mail typed in another case, replaces its
        // entry rather than adding one.
        runTask(m_store->save("ADA@x.io", "three", account("1", "ada@x.io", "ada2")));

        const Json json = stored();
        QCOMPARE(json.size(), std::size_t(2));
        // The resaved account moves to the end of the list, behind account 2.
        QCOMPARE(QString::fromStdString(json[0]["user"]["id"].get<std::string>()), "2");
        QCOMPARE(QString::fromStdString(json[1]["user"]["id"].get<std::string>()), "1");
        const auto ada = runTask(m_store->findByUserId("1"));
        QVERIFY(ada.has_value());
        QCOMPARE(ada->password, QStringLiteral("three"));
        // Identifiers come from this save only: the typed text matches the e-mail and the new user
        // name replaces the old one.
        QCOMPARE(ada->identifiers, QStringList({"ada@x.io", "ada2"}));
        // The first sign-in time survives a resave, so resaving does not extend validity.
        QCOMPARE(ada->firstSignedInAt, first);
        QVERIFY(!find("ada").has_value()); // the old user name is no longer an identifier
    }

    void expiryHidesAndPurges() {
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        // Account 2 is saved a month later, so it expires a month after account 1.
        m_clock.now = m_clock.now.addMonths(1);
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));

        // First saved on 31 January 09:00: valid up to 30 April 09:00.
        m_clock.now = QDateTime(QDate(2025, 4, 30), QTime(8, 59, 59, 999), Qt::LocalTime);
        QVERIFY(find("ada").has_value());
        m_clock.now = QDateTime(QDate(2025, 4, 30), QTime(9, 0), Qt::LocalTime);
        QVERIFY(!find("ada").has_value());
        QVERIFY(!runTask(m_store->findByUserId("1")).has_value());
        // Account 2 is still within its three months, so hasAny stays true.
        QVERIFY(runTask(m_store->hasAny()));
        QCOMPARE(stored().size(), std::size_t(2)); // reads never write

        // A save purges expired entries: account 1 goes and account 3 is added, so the list stays
        // at two with account 2 first.
        runTask(m_store->save("carl", "three", account("3", "carl@x.io", "carl")));
        QCOMPARE(stored().size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(stored()[0]["user"]["id"].get<std::string>()), "2");

        m_clock.now = m_clock.now.addYears(1);
        QVERIFY(!runTask(m_store->hasAny()));
    }

    // After four months the entry has expired, so saving it again starts a new validity period
    // from the current time.
    void expiredAccountStartsAgainWhenSaved() {
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        m_clock.now = m_clock.now.addMonths(4);
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        QCOMPARE(runTask(m_store->findByUserId("1"))->firstSignedInAt, m_clock.now);
    }

    void removeKeepsOthersAndDeletesTheKeyWhenEmpty() {
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        m_clock.now = m_clock.now.addMonths(1);
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        m_clock.now = m_clock.now.addMonths(3); // ada expired, bob still valid

        runTask(m_store->remove("2"));
        QCOMPARE(stored().size(), std::size_t(1)); // the expired entry of ada stays
        QCOMPARE(QString::fromStdString(stored()[0]["user"]["id"].get<std::string>()), "1");
        runTask(m_store->remove("1"));
        // Removing the last entry deletes the key rather than writing an empty list.
        QVERIFY(!m_secret->values.contains(OfflineCredentialStore::storageKey));
    }

    // Each row damages the list built from the base entry good in one way; reading any of them
    // must give nothing.
    void unreadableContentsReadAsNothing_data() {
        QTest::addColumn<QString>("text");
        Json good = Json::object();
        good["identifiers"] = Json::array({"a"});
        good["password"] = secretPassword.toStdString();
        good["user"] = account("1", "a@x.io", "a").toJson();
        good["firstSignedInAt"] = "2025-01-31T08:00:00";
        const auto listOf = [](const Json& entry) {
            return QString::fromStdString(Json::array({entry}).dump());
        };
        const auto with = [&good](const char* key, Json value) {
            Json entry = good;
            entry[key] = std::move(value);
            return entry;
        };
        // Dropping the last two characters cuts off the closing brackets, so the text is no longer
        // JSON.
        QTest::newRow("not JSON") << listOf(good).chopped(2);
        QTest::newRow("an object") << QString::fromStdString(good.dump());
        QTest::newRow("identifier a number") << listOf(with("identifiers", Json::array({1})));
        QTest::newRow("password a number") << listOf(with("password", 5));
        QTest::newRow("user a list") << listOf(with("user", Json::array()));
        QTest::newRow("date not a date")
            << listOf(with("firstSignedInAt", secretPassword.toStdString()));
        QTest::newRow("password missing") << listOf(Json::object({{"identifiers", {"a"}}}));
        // One damaged entry makes the whole list unreadable, not just that entry.
        QTest::newRow("one good, one damaged")
            << QString::fromStdString(Json::array({good, Json::object()}).dump());
    }
    void unreadableContentsReadAsNothing() {
        QFETCH(QString, text);
        LogCapture log;
        m_secret->values.insert(OfflineCredentialStore::storageKey, text);
        QVERIFY(!find("a").has_value());
        QVERIFY(!runTask(m_store->hasAny()));
        // Reading leaves the damaged text exactly as it was.
        QCOMPARE(m_secret->values.value(OfflineCredentialStore::storageKey), text);
        QVERIFY(!log.lines.isEmpty());
        for (const QString& line : std::as_const(log.lines)) {
            // Every line carries the unreadable prefix and none contains the password, even where
            // a damaged entry holds it.
            QVERIFY2(line.contains("offline credentials unreadable: "), qPrintable(line));
            QVERIFY2(!line.contains(secretPassword), qPrintable(line));
        }

        // The next save replaces the unreadable contents with a list holding only the new account.
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        QCOMPARE(stored().size(), std::size_t(1));
        QVERIFY(find("bob").has_value());
    }

    void failingSecretStoreNeverThrows() {
        LogCapture log;
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        // With writes failing, save and remove log and return without throwing, leaving the stored
        // list as before.
        m_secret->failWrites = true;
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        runTask(m_store->remove("1"));
        m_secret->failWrites = false;
        QVERIFY(find("ada").has_value()); // the previous list is left in place
        QVERIFY(!find("bob").has_value());
        // A failing read counts as no entries and is logged as unreadable.
        m_secret->failReads = true;
        QVERIFY(!find("ada").has_value());
        QVERIFY(!runTask(m_store->hasAny()));
        QVERIFY(log.lines.filter("offline credentials not saved: ").size() >= 1);
        QVERIFY(!log.lines.filter("offline credentials unreadable: ").isEmpty());
    }

    void disabledStoreKeepsNothing() {
        OfflineCredentialStore disabled(m_secret, false, m_clock.function());
        runTask(disabled.save("ada", "one", account("1", "ada@x.io", "ada")));
        QVERIFY(m_secret->values.isEmpty());
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        // A disabled store writes nothing and also ignores entries the enabled store wrote under
        // the same key.
        QVERIFY(!runTask(disabled.findByIdentifier("ada")).has_value());
        QVERIFY(!runTask(disabled.hasAny()));
    }

    // A store that fails one read (a keyring briefly locked) must not make a save write a list
    // without the accounts it could not read.
    void failedReadNeverDropsOtherAccounts() {
        // This in-memory store can fail just its next read, through failNextRead.
        auto secret = std::make_shared<InMemorySecureTokenStorage>();
        OfflineCredentialStore store(secret, true, m_clock.function());
        QVERIFY(runTask(store.save("ada", "one", account("1", "ada@x.io", "ada"))));
        LogCapture log;
        secret->failNextRead();
        // Save reads the list before writing; when that read fails it returns false and writes
        // nothing, instead of a list holding only the new account.
        QVERIFY(!runTask(store.save("bob", "two", account("2", "bob@x.io", "bob"))));
        QVERIFY(runTask(store.findByIdentifier("ada")).has_value());
        QVERIFY(!runTask(store.findByIdentifier("bob")).has_value());
        QVERIFY(!log.lines.filter("offline credentials not saved: ").isEmpty());

        secret->failNextRead();
        // remove needs the same read, so it too returns false and leaves account 1.
        QVERIFY(!runTask(store.remove("1")));
        QVERIFY(runTask(store.findByIdentifier("ada")).has_value());

        // Once reads succeed, the save merges with the existing list.
        QVERIFY(runTask(store.save("bob", "two", account("2", "bob@x.io", "bob"))));
        QVERIFY(runTask(store.findByIdentifier("ada")).has_value());
        QVERIFY(runTask(store.findByIdentifier("bob")).has_value());
    }

    // A classroom PC: six students on a store that refuses entries over 2,560 bytes, as the
    // Windows Credential Manager does. Every one of them can still sign in offline.
    void sixAccountsOnASizeLimitedStore() {
        auto limited = std::make_shared<InMemorySecureTokenStorage>();
        limited->setValueLimit(2560);
        // The test expects the chunked wrapper to keep the whole list while no single value
        // written to the limited store reaches the limit; no online repository is needed for
        // offline sign-in.
        auto secret = std::make_shared<ChunkedSecureTokenStorage>(limited);
        auto credentials =
            std::make_shared<OfflineCredentialStore>(secret, true, m_clock.function());
        auto local = std::make_shared<AuthLocalDatasource>(std::make_shared<FakeLocalStorage>(),
                                                           secret, m_clock.function());
        OfflineAuthRepositoryImpl offline(credentials, local, nullptr);
        for (int i = 1; i <= 6; ++i) {
            const UserAccountModel user = classmate(i);
            QVERIFY(runTask(credentials->save(user.username, "Pass-" + user.id, user)));
        }
        // The value under storageKey itself stays below the limit.
        QVERIFY(limited->value(OfflineCredentialStore::storageKey).size() < 2560);
        for (int i = 1; i <= 6; ++i) {
            const QString n = QString::number(i);
            // Each student signs in with the user name in capitals and the password saved for it.
            const auto result =
                runTask(offline.loginOffline(UserRole::student, "STUDENT." + n, "Pass-" + n));
            QVERIFY2(result.isSuccess(), qPrintable(n));
            QCOMPARE(result.data().id, n);
        }

        // Without splitting, the refusal is reported, logged, and the saved list stays.
        auto direct = std::make_shared<InMemorySecureTokenStorage>();
        direct->setValueLimit(2560);
        OfflineCredentialStore unsplit(direct, true, m_clock.function());
        LogCapture log;
        bool refused = false;
        for (int i = 1; i <= 6 && !refused; ++i) {
            const UserAccountModel user = classmate(i);
            refused = !runTask(unsplit.save(user.username, "Pass-" + user.id, user));
        }
        QVERIFY(refused);
        QVERIFY(runTask(unsplit.findByIdentifier("student.1")).has_value());
        QVERIFY(!log.lines.filter("offline credentials not saved: ").isEmpty());
    }

    void identifierBelongsToOneAccount() {
        runTask(m_store->save("shared", "one", account("1", "ada@x.io", "shared")));
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        // Account 2 now uses the user name account 1 had (renamed on the server).
        runTask(m_store->save("shared", "three", account("2", "bob@x.io", "shared")));
        // The identifier moves to the latest saved account: it now finds account 2, and account 1
        // keeps only its e-mail.
        QCOMPARE(find("shared")->user.id, QStringLiteral("2"));
        QCOMPARE(runTask(m_store->findByUserId("1"))->identifiers, QStringList{"ada@x.io"});

        // An entry left without identifiers cannot be found and goes.
        runTask(m_store->save("ada@x.io", "four", account("3", "ada@x.io", "")));
        // Account 3 takes account 1's last identifier, the e-mail, so account 1's entry is
        // dropped, leaving accounts 2 and 3.
        QVERIFY(!runTask(m_store->findByUserId("1")).has_value());
        QCOMPARE(stored().size(), std::size_t(2));

        // An account without an id is refused.
        LogCapture log;
        // An id of spaces counts as no id: the save returns false, stores nothing and logs.
        QVERIFY(!runTask(m_store->save("nobody", "five", account("  ", "no@x.io", "nobody"))));
        QVERIFY(!find("nobody").has_value());
        QVERIFY(!log.lines.isEmpty());
    }

    // After a password or profile change the old password must stop working offline.
    void changedAccountsForgetTheOldPassword() {
        runTask(m_store->save("Ada.Typed", "old", account("1", "ada@x.io", "ada")));
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        const QDateTime first = runTask(m_store->findByUserId("1"))->firstSignedInAt;
        m_clock.now = m_clock.now.addDays(3);

        // A new password and record replace the identifiers taken from the old record with the new
        // e-mail and user name, keep the originally typed text in lower case, and keep the first
        // sign-in time.
        QVERIFY(runTask(m_store->updateAccount("1", QStringLiteral("new"),
                                               account("1", "ada@new.io", "ada2"))));
        const auto ada = runTask(m_store->findByUserId("1"));
        QCOMPARE(ada->password, QStringLiteral("new"));
        QCOMPARE(ada->identifiers, QStringList({"ada@new.io", "ada2", "ada.typed"}));
        QCOMPARE(ada->user.email, QStringLiteral("ada@new.io"));
        QCOMPARE(ada->firstSignedInAt, first);
        QVERIFY(!find("ada@x.io").has_value());
        QVERIFY(!find("ada").has_value());

        // Only the record changed: the password stays.
        QVERIFY(
            runTask(m_store->updateAccount("2", std::nullopt, account("2", "bob@y.io", "bob"))));
        // nullopt as password keeps the saved one while the identifiers follow the new e-mail.
        QCOMPARE(find("bob@y.io")->password, QStringLiteral("two"));
        // No entry: nothing to do.
        QVERIFY(runTask(m_store->updateAccount("9", QStringLiteral("x"), account("9", "", "z"))));
        QCOMPARE(stored().size(), std::size_t(2));

        // A reset knows only the identifier; that account's entry goes, others stay.
        QVERIFY(runTask(m_store->removeByIdentifier(" ADA2 ")));
        QVERIFY(!runTask(m_store->findByUserId("1")).has_value());
        QVERIFY(find("bob").has_value());
    }

    // Two saves started together (a sign-in and a re-authentication) both end up stored.
    void concurrentSavesKeepBoth() {
        auto secret = std::make_shared<InMemorySecureTokenStorage>();
        // Both saves go through one store wrapping the in-memory one and are started before either
        // finishes.
        OfflineCredentialStore store(std::make_shared<SlowSecretStore>(secret), true,
                                     m_clock.function());
        int done = 0;
        // Starts one save and counts it as done once its task completes.
        auto saving = [&done](OfflineCredentialStore* s, QString id) -> QCoro::Task<> {
            auto task = s->save(id, "pw", account(id, id + "@x.io", id));
            co_await std::move(task);
            ++done;
        };
        auto first = saving(&store, "1");
        auto second = saving(&store, "2");
        QTRY_COMPARE(done, 2);
        // Both accounts are found only if the later write included the earlier account instead of
        // replacing it.
        QVERIFY(runTask(store.findByUserId("1")).has_value());
        QVERIFY(runTask(store.findByUserId("2")).has_value());
    }

    // passwordsMatch compares the whole text exactly: case, length and a trailing space all count,
    // and two empty strings match.
    void passwordComparison_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal") << "pässwörd✓"
                               << "pässwörd✓" << true;
        QTest::newRow("both empty") << ""
                                    << "" << true;
        QTest::newRow("last character") << "password1"
                                        << "password2" << false;
        QTest::newRow("first character") << "Password"
                                         << "password" << false;
        QTest::newRow("longer") << "password"
                                << "password " << false;
        QTest::newRow("shorter") << "passwor"
                                 << "password" << false;
        QTest::newRow("typed empty") << ""
                                     << "x" << false;
    }
    void passwordComparison() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, match);
        QCOMPARE(OfflineCredentialStore::passwordsMatch(typed, stored), match);
    }
};

QTEST_GUILESS_MAIN(TestOfflineCredentialStore)
#include "tst_offline_credential_store.moc"
