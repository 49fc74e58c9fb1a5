/*
 * Tests the profile feature's data and domain classes as a Qt Test case, driving the real
 * datasources, use case and repositories against fake storage, location lists and API. Before
 * every test slot, init rebuilds an empty store and a locations fake seeded with one country, one
 * city under that country and one school, then wires the name cache and the resolve use case on
 * top of them. Asynchronous calls are driven to completion with runTask. Each data-driven test
 * pairs a _data slot that supplies named rows with a slot that reads them through QFETCH or QTEST.
 */
#include "core/services/current_session_service.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/profile/data/datasources/local_profile_location_name_cache.h"
#include "features/profile/data/datasources/profile_remote_datasource.h"
#include "features/profile/data/models/edit_profile_request_model.h"
#include "features/profile/data/repositories/profile_avatar_repository_impl.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/domain/failures/profile_failure.h"
#include "features/profile/domain/usecases/resolve_profile_location_usecase.h"

#include "../auth/fake_api.h"
#include "../auth/fake_stores.h"
#include "profile_test_fakes.h"
#include "support/test_support.h"

#include <QTest>

namespace {

// Reference account used across the tests. Every id is 1, which matches none of the seeded
// location ids (12, 3, 4031), so the look-up tests pass their own ids instead of reading them from
// this account.
UserAccountEntity mona() {
    UserAccountEntity account;
    account.id = QStringLiteral("1");
    account.fullName = QStringLiteral("Mona Adel");
    account.username = QStringLiteral("mona.adel");
    account.email = QStringLiteral("mona@tallowmere.test");
    account.school = QStringLiteral("Nile School");
    account.city = QStringLiteral("Cairo");
    account.region = QStringLiteral("Maadi");
    account.country = QStringLiteral("Egypt");
    account.countryId = 1;
    account.cityId = 1;
    account.zoneId = 1;
    account.schoolId = 1;
    return account;
}

// Copies the account's editable fields into edit parameters, with zoneId going into regionId. The
// password fields keep their defaults, so a body built from these has no password keys unless a
// test sets them.
EditProfileParams paramsOf(const UserAccountEntity& account) {
    return {.name = account.fullName,
            .email = account.email,
            .username = account.username,
            .countryId = account.countryId,
            .cityId = account.cityId,
            .regionId = account.zoneId,
            .schoolId = account.schoolId};
}

} // namespace

// Registers the type with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// whole parameter sets in the requestBody rows.
Q_DECLARE_METATYPE(EditProfileParams)

// The profile's data and domain layers: the profile read from the session, the place-name
// look-up with its cache, the edit request and answer, the merge into the session, the saved
// offline sign-in following an edit, and the stored avatar choice.
class TestProfileData : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLocalStorage> m_store;
    // Fake location source. Its places map is keyed by list name, such as "countries" or
    // "cities:<country id>". It records each list asked for in requests and fails the keys named
    // in failing.
    std::shared_ptr<FakeLocationsRepository> m_locations;
    // Cache over m_store, so whatever it writes can be inspected in m_store->values under its
    // storageKey.
    std::shared_ptr<LocalProfileLocationNameCache> m_cache;
    // Use case under test: it reads names from m_locations and falls back on m_cache.
    std::shared_ptr<ResolveProfileLocationUseCase> m_resolve;

    // Argument order is city, country, school, zone, so callers pass the city id first even when
    // resolving the country.
    ProfileFieldValue resolve(ProfileLocationField field, std::optional<qint64> city,
                              std::optional<qint64> country, std::optional<qint64> school,
                              std::optional<qint64> zone) {
        return runTask(m_resolve->resolve(field, city, country, school, zone));
    }

private Q_SLOTS:
    // Runs before each test slot, so a test that changes places, failing or the store cannot
    // affect the next one.
    void init() {
        m_store = std::make_shared<FakeLocalStorage>();
        m_locations = std::make_shared<FakeLocationsRepository>();
        m_locations->places.insert("countries", {place(12, "Egypt", "مصر")});
        // Cities are listed under their country's id, so city 3 can only be found when country 12
        // is given with it.
        m_locations->places.insert("cities:12", {place(3, "Cairo", "القاهرة")});
        // The school's second localized name is empty, which the school look-up expects to come
        // back unchanged.
        m_locations->schools = {SchoolEntity{4031, "Nile School", 5, {"Nile School", ""}}};
        m_cache = std::make_shared<LocalProfileLocationNameCache>(m_store);
        m_resolve = std::make_shared<ResolveProfileLocationUseCase>(m_locations, m_cache);
    }

    // Stored usernames paired with the displayed form: blanks are trimmed, and one leading @ is
    // added unless one is already there. Empty or all-blank input stays empty.
    void usernameGetsOneLeadingAt_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "mona.adel"
                               << "@mona.adel";
        QTest::newRow("already has one") << "@mona.adel"
                                         << "@mona.adel";
        QTest::newRow("blanks around") << "  mona  "
                                       << "@mona";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only blanks") << "   "
                                     << "";
    }
    // Only the username differs from the reference account, so the check isolates
    // ProfileEntity::fromAccount's formatting.
    void usernameGetsOneLeadingAt() {
        QFETCH(QString, stored);
        UserAccountEntity account = mona();
        account.username = stored;
        QTEST(ProfileEntity::fromAccount(account).username, "shown");
    }

    // The repository is built without a credential store. The failure reason depends on what is
    // stored: with no stored session the reason is unauthenticated, and with a stored session but
    // an empty session service it is missingData.
    void profileNeedsASignedInAccount() {
        auto session = std::make_shared<CurrentSessionService>();
        auto secrets = std::make_shared<FakeSecretStore>();
        auto local = std::make_shared<AuthLocalDatasource>(m_store, secrets);
        ProfileRepositoryImpl repository(
            session, local,
            std::make_shared<ProfileRemoteDatasource>(std::make_shared<FakeApiConsumer>()));
        // Nothing has been saved yet, so the result is a failure carrying the user-facing sign-in
        // message.
        auto nobody = repository.getProfile();
        QVERIFY(nobody.isFailure());
        QCOMPARE(nobody.failureAs<ProfileFailure>()->reason(),
                 ProfileUnavailableReason::unauthenticated);
        QCOMPARE(nobody.failure().message(),
                 QStringLiteral("Please sign in to view your profile."));

        // A token without an account: the data is missing, not the session.
        runTask(local->saveSession(false, QStringLiteral("token"), UserAccountModel(mona())));
        // The stored session now exists, but the session service still holds no account, so
        // getProfile reports missing data.
        auto missing = repository.getProfile();
        QCOMPARE(missing.failureAs<ProfileFailure>()->reason(),
                 ProfileUnavailableReason::missingData);

        // Only once the session service holds the account does getProfile succeed, with the ids
        // carried over as optionals.
        session->setCurrentAccount(mona());
        const auto profile = repository.getProfile();
        QVERIFY(profile.isSuccess());
        QCOMPARE(profile.data().fullName, QStringLiteral("Mona Adel"));
        QCOMPARE(profile.data().schoolId, std::optional<qint64>(1));
    }

    // Which lists are asked for, by the ids the account has.
    void lookUpFollowsTheDependencies() {
        using F = ProfileLocationField;
        // Each field is read from its own list: country from "countries", city from "cities:12",
        // built from the country id, and school from the school list.
        QCOMPARE(resolve(F::country, 3, 12, 4031, 7),
                 ProfileFieldValue::resolved({"Egypt", "مصر"}));
        QCOMPARE(resolve(F::city, 3, 12, 4031, 7),
                 ProfileFieldValue::resolved({"Cairo", "القاهرة"}));
        QCOMPARE(resolve(F::school, 3, 12, 4031, 7),
                 ProfileFieldValue::resolved({"Nile School", ""}));
        // Each of the three calls above asked for exactly one list, in call order.
        QCOMPARE(m_locations->requests, QStringList({"countries", "cities:12", "schools"}));
        // Cleared so the next checks count only their own requests.
        m_locations->requests.clear();

        // A city without its country: not found, nothing asked; the zone follows its own city.
        QCOMPARE(resolve(F::city, 3, std::nullopt, std::nullopt, 7), ProfileFieldValue::notFound());
        // The zone list is keyed by the city id alone, so "zones:3" is requested. Nothing is
        // seeded under that key, so the result is notFound.
        QCOMPARE(resolve(F::zone, 3, std::nullopt, std::nullopt, 7), ProfileFieldValue::notFound());
        // A missing school id gives notProvided, which is distinct from notFound, and no list is
        // requested.
        QCOMPARE(resolve(F::school, 3, 12, std::nullopt, 7), ProfileFieldValue::notProvided());
        QCOMPARE(resolve(F::zone, std::nullopt, 12, 1, std::nullopt),
                 ProfileFieldValue::notProvided());
        // Across the four calls above, only the zone list was requested.
        QCOMPARE(m_locations->requests, QStringList({"zones:3"}));

        // Loaded but without the id, or with an empty name: not found.
        QCOMPARE(resolve(F::country, 3, 99, 4031, 7), ProfileFieldValue::notFound());
        // Replaces the country list with one whose first name is blank and whose second is empty.
        // Both count as empty, so the id is present yet the result is notFound.
        m_locations->places.insert("countries", {place(12, " ", "")});
        QCOMPARE(resolve(F::country, 3, 12, 4031, 7), ProfileFieldValue::notFound());
    }

    // Offline: what was found before comes from the cache; what never was fails on its own; a
    // list that loads but lacks the id never consults the cache.
    void offlineNamesComeFromTheCache() {
        using F = ProfileLocationField;
        // A successful online look-up, which the check at the next step relies on to have put the
        // country's names in the cache.
        QCOMPARE(resolve(F::country, 3, 12, 4031, 7).kind, ProfileFieldValue::Kind::resolved);
        // Every list used below now fails to load.
        m_locations->failing = QStringList{"countries", "cities:12", "schools"};
        // The country list fails, so the name comes from the entry cached by the first look-up.
        QCOMPARE(resolve(F::country, 3, 12, 4031, 7),
                 ProfileFieldValue::resolved({"Egypt", "مصر"}));
        // The city was never resolved online in this test, so nothing is cached and the result is
        // loadFailed rather than notFound.
        QCOMPARE(resolve(F::city, 3, 12, 4031, 7), ProfileFieldValue::loadFailed());
        QCOMPARE(resolve(F::school, 3, 12, 4031, 7), ProfileFieldValue::loadFailed());

        m_locations->failing.clear();
        // An empty list loads without failing. The missing id then gives notFound, even though the
        // cache still holds a name for country 12.
        m_locations->places.insert("countries", {});
        QCOMPARE(resolve(F::country, 3, 12, 4031, 7), ProfileFieldValue::notFound());
    }

    // Stored texts that are damaged in different ways, each placed directly under the cache's
    // storage key.
    void cacheReadsDamagedEntriesAsEmpty_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{not json";
        QTest::newRow("an array") << "[1,2]";
        QTest::newRow("entry not an object") << R"({"country:12":"Egypt"})";
        QTest::newRow("inner value not text") << R"({"country:12":{"en":5,"ar":"x"}})";
        QTest::newRow("another entry damaged")
            << R"({"country:12":{"en":"Egypt","ar":"مصر"},"city:3":[]})";
    }
    void cacheReadsDamagedEntriesAsEmpty() {
        QFETCH(QString, stored);
        m_store->values.insert(LocalProfileLocationNameCache::storageKey, stored);
        // Any damage makes the whole stored text read as empty. This holds even in the last row,
        // where the country:12 entry itself is well formed.
        QVERIFY(!m_cache->read(ProfileLocationField::country, 12));
        // The next write replaces it with an object of that one entry.
        runTask(m_cache->write(ProfileLocationField::city, 3, {"Cairo", "القاهرة"}));
        // The expected text shows the entry key as "<field>:<id>" with an object holding en and
        // ar, and that no damaged content survives the write.
        QCOMPARE(m_store->values.value(LocalProfileLocationNameCache::storageKey),
                 QStringLiteral(R"({"city:3":{"en":"Cairo","ar":"القاهرة"}})"));
    }

    void cacheKeepsEveryEntryAndIgnoresEmptyNames() {
        QVERIFY(!m_cache->read(ProfileLocationField::country, 12));
        // Started together, as the four look-ups of one load finish.
        auto first = m_cache->write(ProfileLocationField::country, 12, {"Egypt", "مصر"});
        // An empty first name with a non-empty second name still counts as a name and is cached.
        auto second = m_cache->write(ProfileLocationField::school, 4031, {"", "مدرسة النيل"});
        // A blank first name with an empty second name is not stored.
        auto empty = m_cache->write(ProfileLocationField::zone, 7, {" ", ""});
        runTask(std::move(first));
        runTask(std::move(second));
        runTask(std::move(empty));
        QCOMPARE(m_cache->read(ProfileLocationField::country, 12),
                 std::optional<LocalizedText>({"Egypt", "مصر"}));
        QCOMPARE(m_cache->read(ProfileLocationField::school, 4031),
                 std::optional<LocalizedText>({"", "مدرسة النيل"}));
        QVERIFY(!m_cache->read(ProfileLocationField::zone, 7));
        // Keyed by field as well as id.
        QVERIFY(!m_cache->read(ProfileLocationField::city, 12));
    }

    // Edit parameters paired with the exact JSON text they must produce. The comparison is exact,
    // so key order and the snake_case key names both matter. None of the rows' bodies contains a
    // school id.
    void requestBody_data() {
        QTest::addColumn<EditProfileParams>("params");
        QTest::addColumn<QString>("body");
        EditProfileParams plain = paramsOf(mona());
        QTest::newRow("no password")
            << plain
            << R"({"name":"Mona Adel","email":"mona@tallowmere.test","username":"mona.adel",)"
               R"("country_id":1,"city_id":1,"region_id":1})";
        // All three password fields are set, so the three password keys are appended after the
        // location ids.
        EditProfileParams password = plain;
        password.oldPassword = "Mona@12345";
        password.password = "NewPass123";
        password.passwordConfirmation = "NewPass123";
        QTest::newRow("password")
            << password
            << R"({"name":"Mona Adel","email":"mona@tallowmere.test","username":"mona.adel",)"
               R"("country_id":1,"city_id":1,"region_id":1,"old_password":"Mona@12345",)"
               R"("password":"NewPass123","password_confirmation":"NewPass123"})";
        // With only the old password set, the body is identical to the one without any password.
        EditProfileParams onlyOld = plain;
        onlyOld.oldPassword = "Mona@12345";
        QTest::newRow("old password alone changes nothing")
            << onlyOld
            << R"({"name":"Mona Adel","email":"mona@tallowmere.test","username":"mona.adel",)"
               R"("country_id":1,"city_id":1,"region_id":1})";
        // Reset ids are dropped from the body rather than sent as null.
        EditProfileParams incomplete = plain;
        incomplete.regionId.reset();
        incomplete.schoolId.reset();
        QTest::newRow("missing ids are left out")
            << incomplete
            << R"({"name":"Mona Adel","email":"mona@tallowmere.test","username":"mona.adel",)"
               R"("country_id":1,"city_id":1})";
    }
    void requestBody() {
        QFETCH(EditProfileParams, params);
        // toJson builds the body, and dump() turns it into compact text for the exact comparison.
        QTEST(QString::fromStdString(EditProfileRequestModel::toJson(params).dump()), "body");
    }

    // Response payloads paired with the name, email and zone id read from them. An empty string or
    // -1 in the expected columns means the value is absent.
    void answerFindsTheUserRecord_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<qint64>("zoneId");
        // A nested user object is preferred over the outer object, and a zone id given as the
        // string "4" is read as the number 4.
        QTest::newRow("nested user wins over the outer object")
            << R"({"name":"Outer","user":{"name":"Inner","region_id":"4"}})"
            << "Inner"
            << "" << qint64(4);
        // A user object holding only an id is skipped, and the account object is read instead. Its
        // email is trimmed, and zone_id is accepted as the zone key.
        QTest::newRow("user without user fields is passed over")
            << R"({"user":{"id":3},"account":{"email":" a@b.co ","zone_id":6}})"
            << ""
            << "a@b.co" << qint64(6);
        // With no nested record, the top-level object is read, accepting the full_name and zoneId
        // spellings.
        QTest::newRow("the object itself") << R"({"full_name":"Mona","email":"m@x.eg","zoneId":2})"
                                           << "Mona"
                                           << "m@x.eg" << qint64(2);
        // The blank name is treated as absent, so fullName supplies the name. The empty email
        // stays absent.
        QTest::newRow("blank values count as absent")
            << R"({"user":{"name":"  ","fullName":"Mona","email":""}})"
            << "Mona"
            << "" << qint64(-1);
        // A payload that is not an object yields no fields at all.
        QTest::newRow("not an object") << R"([1,2])"
                                       << ""
                                       << "" << qint64(-1);
    }
    void answerFindsTheUserRecord() {
        QFETCH(QString, payload);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(qint64, zoneId);
        const auto model = EditProfileResponseModel::fromPayload(JsonText::parse(payload.toUtf8()));
        QCOMPARE(model.name.value_or(QString()), name);
        QCOMPARE(model.email.value_or(QString()), email);
        // value_or(-1) lets an absent zone id be compared with the rows' -1.
        QCOMPARE(model.zoneId.value_or(-1), zoneId);
    }

    // merge builds the new account from the current account, the sent parameters and the server's
    // answer.
    void mergeKeepsWhatTheAnswerLacks() {
        const UserAccountEntity current = mona();
        EditProfileParams sent = paramsOf(current);
        // The answer has no name, so the merged name must come from what was sent.
        sent.name = "Mona A.";
        EditProfileResponseModel answer;
        // The answer's username takes precedence over both the sent and the current value.
        answer.username = "mona.a";
        answer.schoolId = 9;
        const UserAccountEntity merged = ProfileRepositoryImpl::merge(current, sent, answer);
        QCOMPARE(merged.id, QStringLiteral("1"));
        QCOMPARE(merged.fullName, QStringLiteral("Mona A."));
        QCOMPARE(merged.username, QStringLiteral("mona.a"));
        QCOMPARE(merged.email, current.email);
        // Neither the parameters nor the answer carry a role, so the role is kept from the current
        // account.
        QCOMPARE(merged.role, current.role);
        // Unchanged places keep their names; a changed school loses its name until refreshed.
        QCOMPARE(merged.city, current.city);
        QCOMPARE(merged.schoolId, std::optional<qint64>(9));
        QCOMPARE(merged.school, QString());
        // A country id that differs from the current one drops the country name.
        answer.countryId = 2;
        QVERIFY(!ProfileRepositoryImpl::merge(current, sent, answer).country);
    }

    // A saved edit becomes the session's account, the stored session's account and the saved
    // offline sign-in's: the new password and identifiers work offline, the old ones do not.
    void savedEditReachesTheSessionAndTheOfflineSignIn() {
        // The repository gets a credential store here, which lets an edit reach the saved offline
        // sign-in.
        auto api = std::make_shared<FakeApiConsumer>();
        auto session = std::make_shared<CurrentSessionService>();
        auto secrets = std::make_shared<FakeSecretStore>();
        auto local = std::make_shared<AuthLocalDatasource>(m_store, secrets);
        auto credentials = std::make_shared<OfflineCredentialStore>(secrets);
        ProfileRepositoryImpl repository(
            session, local, std::make_shared<ProfileRemoteDatasource>(api), credentials);
        runTask(local->saveSession(true, QStringLiteral("token"), UserAccountModel(mona())));
        // The offline sign-in is saved under the old username and password.
        QVERIFY(runTask(credentials->save("mona.adel", "Mona@12345", UserAccountModel(mona()))));
        session->setCurrentAccount(mona());

        // The fake server answers with the edited user nested under data.user.
        api->answerWith(Json::parse(R"({"status":true,"data":{"user":{"id":1,"name":"Mona Salem",
            "username":"mona.salem","email":"mona@tallowmere.test","country_id":1,"city_id":1,
            "region_id":1}}})"));
        EditProfileParams params = paramsOf(mona());
        params.name = "Mona Salem";
        params.username = "mona.salem";
        params.oldPassword = "Mona@12345";
        params.password = "NewPass123";
        params.passwordConfirmation = "NewPass123";
        const auto result = runTask(repository.updateProfile(params));
        QVERIFY(result.isSuccess());

        // Exactly one request is made, sent to the edit endpoint.
        QCOMPARE(api->requests.size(), 1);
        QCOMPARE(api->requests.first().path, QStringLiteral("/api/edit-profile"));
        QCOMPARE(session->currentAccount()->fullName, QStringLiteral("Mona Salem"));
        // The next start restores the edited account.
        auto reopened = std::make_shared<AuthLocalDatasource>(m_store, secrets);
        QCOMPARE(runTask(reopened->restore())->username, QStringLiteral("mona.salem"));

        const auto byNewName = runTask(credentials->findByIdentifier("mona.salem"));
        QVERIFY(byNewName);
        QCOMPARE(byNewName->user.fullName, QStringLiteral("Mona Salem"));
        // passwordsMatch checks the stored password against plain text, so the test never compares
        // the stored form directly.
        QVERIFY(OfflineCredentialStore::passwordsMatch("NewPass123", byNewName->password));
        QVERIFY(!OfflineCredentialStore::passwordsMatch("Mona@12345", byNewName->password));
        // The entry is now keyed by the new username, so the old one no longer finds it, while the
        // unchanged email still does.
        QVERIFY(!runTask(credentials->findByIdentifier("mona.adel")));
        QVERIFY(runTask(credentials->findByIdentifier("mona@tallowmere.test")));
    }

    void failedEditChangesNothing() {
        auto api = std::make_shared<FakeApiConsumer>();
        auto session = std::make_shared<CurrentSessionService>();
        auto local =
            std::make_shared<AuthLocalDatasource>(m_store, std::make_shared<FakeSecretStore>());
        ProfileRepositoryImpl repository(session, local,
                                         std::make_shared<ProfileRemoteDatasource>(api));
        // With no current account, updateProfile fails before sending anything.
        const auto signedOut = runTask(repository.updateProfile(paramsOf(mona())));
        QCOMPARE(signedOut.failureAs<ProfileFailure>()->reason(),
                 ProfileUnavailableReason::unauthenticated);
        QVERIFY(api->requests.isEmpty());

        session->setCurrentAccount(mona());
        // A 422 rejection whose message is filed under the username field.
        api->failWith(Failure("The username has already been taken.", FailureKind::badRequest, 422,
                              {{"username", {"The username has already been taken."}}}));
        const auto taken = runTask(repository.updateProfile(paramsOf(mona())));
        // The server's per-field message is passed through unchanged.
        QCOMPARE(taken.failure().fieldMessages("username").value(0),
                 QStringLiteral("The username has already been taken."));
        // After a rejection, the session still holds the account exactly as it was before.
        QCOMPARE(session->currentAccount(), std::optional<UserAccountEntity>(mona()));

        // A handler that throws. The repository must turn the exception into a generic failure of
        // unknown kind instead of letting it escape.
        api->handler = [](const FakeApiConsumer::Request&) -> Json {
            throw std::runtime_error("boom");
        };
        const auto odd = runTask(repository.updateProfile(paramsOf(mona())));
        QCOMPARE(odd.failure(),
                 Failure(QStringLiteral("Could not update your profile."), FailureKind::unknown));
    }

    // The request log shows which fields were sent, never a password.
    void requestLogHidesPasswords() {
        EditProfileParams params = paramsOf(mona());
        params.oldPassword = "Mona@12345";
        params.password = "NewPass123";
        params.passwordConfirmation = "NewPass123";
        // The summary reuses the body's key order, with each password value replaced by ***.
        const QString line = ProfileRemoteDatasource::requestSummary(params);
        QVERIFY2(line.contains(QStringLiteral(R"("old_password":"***","password":"***",)"
                                              R"("password_confirmation":"***")")),
                 qPrintable(line));
        QVERIFY(line.contains(QStringLiteral(R"("username":"mona.adel")")));
        QVERIFY(!line.contains(QStringLiteral("NewPass123")));
        QVERIFY(!line.contains(QStringLiteral("Mona@12345")));
    }

    // The avatar choice is stored per signed-in account, and loading it also checks the role.
    void avatarChoiceIsPerUserAndRole() {
        auto session = std::make_shared<CurrentSessionService>();
        ProfileAvatarRepositoryImpl avatars(m_store, session);
        // Nobody signed in: nothing read, nothing stored.
        runTask(avatars.saveSelectedId("student_2"));
        QVERIFY(m_store->values.isEmpty());
        QVERIFY(!avatars.loadSelectedId(UserRole::student));

        session->setCurrentAccount(mona());
        runTask(avatars.saveSelectedId("student_3"));
        // The storage key ends with the account id, which is 1 for the reference account.
        QCOMPARE(m_store->values.value("tallowmere.profile.avatar.1"), QStringLiteral("student_3"));
        QCOMPARE(avatars.loadSelectedId(UserRole::student), std::optional<QString>("student_3"));
        // A student's picture stored for an account that is now a teacher is ignored, and kept.
        QVERIFY(!avatars.loadSelectedId(UserRole::teacher));
        QCOMPARE(m_store->values.value("tallowmere.profile.avatar.1"), QStringLiteral("student_3"));
    }
};

// Generates main with a QCoreApplication. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProfileData)
#include "tst_profile_data.moc"
