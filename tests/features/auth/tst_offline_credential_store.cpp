#include "features/auth/data/datasources/offline_credential_store.h"

#include "app_logger_capture.h"
#include "fake_stores.h"
#include "support/test_support.h"

#include <QTest>

namespace {
UserAccountModel account(const QString& id, const QString& email, const QString& username) {
    UserAccountModel model;
    model.id = id;
    model.fullName = QStringLiteral("User ") + id;
    model.email = email;
    model.username = username;
    return model;
}
const QString secretPassword = QStringLiteral("s3cret-Pa55");
} // namespace

class TestOfflineCredentialStore : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeSecretStore> m_secret;
    ManualClock m_clock;
    std::unique_ptr<OfflineCredentialStore> m_store;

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
        m_clock.now = QDateTime(QDate(2025, 1, 31), QTime(9, 0), Qt::LocalTime);
        m_store = std::make_unique<OfflineCredentialStore>(m_secret, true, m_clock.function());
    }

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
        QVERIFY(json[0]["identifiers"] == Json::array({"ada@school.example", "ada_user"}));
        QStringList keys;
        for (const auto& item : json[0].items()) {
            keys.append(QString::fromStdString(item.key()));
        }
        QCOMPARE(keys, QStringList({"identifiers", "password", "user", "firstSignedInAt"}));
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
        runTask(m_store->save("ADA@x.io", "three", account("1", "ada@x.io", "ada2")));

        const Json json = stored();
        QCOMPARE(json.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(json[0]["user"]["id"].get<std::string>()), "2");
        QCOMPARE(QString::fromStdString(json[1]["user"]["id"].get<std::string>()), "1");
        const auto ada = runTask(m_store->findByUserId("1"));
        QVERIFY(ada.has_value());
        QCOMPARE(ada->password, QStringLiteral("three"));
        QCOMPARE(ada->identifiers, QStringList({"ada@x.io", "ada2"}));
        QCOMPARE(ada->firstSignedInAt, first);
        QVERIFY(!find("ada").has_value()); // the old user name is no longer an identifier
    }

    void expiryHidesAndPurges() {
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        m_clock.now = m_clock.now.addMonths(1);
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));

        // First saved on 31 January 09:00: valid up to 30 April 09:00.
        m_clock.now = QDateTime(QDate(2025, 4, 30), QTime(8, 59, 59, 999), Qt::LocalTime);
        QVERIFY(find("ada").has_value());
        m_clock.now = QDateTime(QDate(2025, 4, 30), QTime(9, 0), Qt::LocalTime);
        QVERIFY(!find("ada").has_value());
        QVERIFY(!runTask(m_store->findByUserId("1")).has_value());
        QVERIFY(runTask(m_store->hasAny()));
        QCOMPARE(stored().size(), std::size_t(2)); // reads never write

        runTask(m_store->save("carl", "three", account("3", "carl@x.io", "carl")));
        QCOMPARE(stored().size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(stored()[0]["user"]["id"].get<std::string>()), "2");

        m_clock.now = m_clock.now.addYears(1);
        QVERIFY(!runTask(m_store->hasAny()));
    }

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
        QVERIFY(!m_secret->values.contains(OfflineCredentialStore::storageKey));
    }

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
        QTest::newRow("not JSON") << listOf(good).chopped(2);
        QTest::newRow("an object") << QString::fromStdString(good.dump());
        QTest::newRow("identifier a number") << listOf(with("identifiers", Json::array({1})));
        QTest::newRow("password a number") << listOf(with("password", 5));
        QTest::newRow("user a list") << listOf(with("user", Json::array()));
        QTest::newRow("date not a date")
            << listOf(with("firstSignedInAt", secretPassword.toStdString()));
        QTest::newRow("password missing") << listOf(Json::object({{"identifiers", {"a"}}}));
        QTest::newRow("one good, one damaged")
            << QString::fromStdString(Json::array({good, Json::object()}).dump());
    }
    void unreadableContentsReadAsNothing() {
        QFETCH(QString, text);
        LogCapture log;
        m_secret->values.insert(OfflineCredentialStore::storageKey, text);
        QVERIFY(!find("a").has_value());
        QVERIFY(!runTask(m_store->hasAny()));
        QCOMPARE(m_secret->values.value(OfflineCredentialStore::storageKey), text);
        QVERIFY(!log.lines.isEmpty());
        for (const QString& line : std::as_const(log.lines)) {
            QVERIFY2(line.contains("offline credentials unreadable: "), qPrintable(line));
            QVERIFY2(!line.contains(secretPassword), qPrintable(line));
        }

        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        QCOMPARE(stored().size(), std::size_t(1));
        QVERIFY(find("bob").has_value());
    }

    void failingSecretStoreNeverThrows() {
        LogCapture log;
        runTask(m_store->save("ada", "one", account("1", "ada@x.io", "ada")));
        m_secret->failWrites = true;
        runTask(m_store->save("bob", "two", account("2", "bob@x.io", "bob")));
        runTask(m_store->remove("1"));
        m_secret->failWrites = false;
        QVERIFY(find("ada").has_value()); // the previous list is left in place
        QVERIFY(!find("bob").has_value());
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
        QVERIFY(!runTask(disabled.findByIdentifier("ada")).has_value());
        QVERIFY(!runTask(disabled.hasAny()));
    }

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
