/*
 * Drives the profile and edit-profile cubits and their screen hosts through scripted
 * collaborators, one fresh set per test. init builds a session holding a fixed account, a fake
 * locations repository preloaded with one country, city, zone and school, a scripted remote for
 * the edit request, and use cases wired over them; the auth rig supplies the local store, the
 * local datasource and the auth repository. Gates on the fakes hold an async call open so a test
 * can change the session, close a cubit or read an intermediate state before releasing it. Tasks
 * are then finished with runTask, and data-driven rows feed locale texts and validation rules into
 * shared test bodies.
 */
#include "core/cubit/locale_cubit.h"
#include "core/cubit/locale_preference_repository.h"
#include "core/cubit/theme_cubit.h"
#include "core/cubit/theme_preference_repository.h"
#include "core/services/app_info_service.h"
#include "core/services/current_session_service.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/profile/data/datasources/local_profile_location_name_cache.h"
#include "features/profile/data/datasources/profile_remote_datasource.h"
#include "features/profile/data/repositories/profile_avatar_repository_impl.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/presentation/cubit/edit_profile_cubit.h"
#include "features/profile/presentation/cubit/edit_profile_cubit_host.h"
#include "features/profile/presentation/cubit/profile_cubit_host.h"

#include "../auth/fake_auth_rig.h"
#include "profile_test_fakes.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The account every test starts from. Its ids chain country 12, city 3, zone 7 and school 4031,
// which match the keys init inserts ("cities:12", "zones:3") and the school's zone 7, so every
// place can resolve.
UserAccountEntity mona() {
    UserAccountEntity account;
    account.id = QStringLiteral("1");
    account.fullName = QStringLiteral("Mona Adel");
    account.username = QStringLiteral("mona.adel");
    account.email = QStringLiteral("mona@tallowmere.test");
    account.countryId = 12;
    account.cityId = 3;
    account.zoneId = 7;
    account.schoolId = 4031;
    return account;
}

// Answers the edit request from the test: the next answer is set before the request, and a
// gated request waits until the test opens the gate.
class ScriptedProfileRemote : public ProfileRemoteDatasource {
public:
    // The base is given a null argument; the only method the tests call is the override below,
    // which never reaches the base.
    ScriptedProfileRemote()
        : ProfileRemoteDatasource(nullptr) {}
    // The params are recorded before the gate, so a test can count sends while the call still
    // waits. When failure is set it is raised in place of returning answer, and the tests rely on
    // this surfacing as the submit's failure.
    QCoro::Task<EditProfileResponseModel> editProfile(EditProfileParams params) override {
        sent.append(params);
        if (gated) {
            co_await qCoro(&gate, &TestGate::opened);
        }
        if (failure) {
            failure->raise();
        }
        co_return answer;
    }
    QList<EditProfileParams> sent;
    EditProfileResponseModel answer;
    std::optional<Failure> failure;
    bool gated = false;
    TestGate gate;
};

// The profile of the session, answered later when the test says so.
class GatedGetProfileUseCase : public GetProfileUseCase {
public:
    using GetProfileUseCase::GetProfileUseCase;
    // The real read runs and finishes before the gate, so the answer reflects the session at call
    // time. A session change made while the gate is shut therefore leaves this call holding stale
    // data, which is how the tests produce an older answer that the cubit must drop.
    QCoro::Task<ApiResult<ProfileEntity>> call() override {
        // What the session holds when the call is made, as the real read would see it.
        auto answer = GetProfileUseCase::call();
        auto result = co_await std::move(answer);
        if (gated) {
            co_await qCoro(&gate, &TestGate::opened);
        }
        co_return result;
    }
    bool gated = false;
    TestGate gate;
};

} // namespace

// QTest data columns and QFETCH need these types registered as metatypes; without the declarations
// the _data rows holding them would not compile.
Q_DECLARE_METATYPE(ProfileFieldValue)
Q_DECLARE_METATYPE(FieldErrors)

// The profile's state holders and the screen hosts' decisions: the load with its generations,
// the place names filling in, retry, sign-out, the avatar choice, and the edit form's rules.
class TestProfileCubits : public QObject, private FakeAuthRig {
    Q_OBJECT

    std::shared_ptr<CurrentSessionService> m_session;
    // Every pointer below is rebuilt in init, so no fake's recorded requests, gate or failure
    // carries over from one test to the next.
    std::shared_ptr<FakeLocationsRepository> m_locations;
    std::shared_ptr<ProfileRepositoryImpl> m_profiles;
    std::shared_ptr<ScriptedProfileRemote> m_remote;
    std::shared_ptr<GatedGetProfileUseCase> m_getProfile;
    std::shared_ptr<ResolveProfileLocationUseCase> m_resolve;
    std::shared_ptr<LogoutUseCase> m_logout;

    // The cubit loads through m_getProfile, so setting its gated flag decides whether a load waits
    // for the test.
    std::unique_ptr<ProfileCubit> newCubit() {
        return std::make_unique<ProfileCubit>(m_getProfile, m_resolve, m_logout, m_session);
    }
    static ProfileFieldValue::Kind kindOf(const ProfileCubit& cubit, ProfileLocationField field) {
        return cubit.state().location.value(field).kind;
    }
    // The update use case writes through m_profiles, which sends via m_remote; that is why
    // m_remote->sent and m_remote->failure control and observe every submit.
    std::unique_ptr<EditProfileCubit> newEditCubit(const UserAccountEntity& account) {
        return std::make_unique<EditProfileCubit>(
            std::make_shared<UpdateProfileUseCase>(m_profiles), account);
    }

private Q_SLOTS:
    // QtTest runs this before each test function. The auth rig is set up first because m_local,
    // m_localStore and m_repository come from it, and the session is filled before the
    // repositories that take it are built.
    void init() {
        setUpAuthRig();
        m_session = std::make_shared<CurrentSessionService>();
        m_session->setCurrentAccount(mona());
        m_locations = std::make_shared<FakeLocationsRepository>();
        // The keys follow the names FakeLocationsRepository builds: "cities:" or "zones:" plus the
        // parent id, so country 12 leads to "cities:12" and city 3 to "zones:3".
        m_locations->places.insert("countries", {place(12, "Egypt", "مصر")});
        m_locations->places.insert("cities:12", {place(3, "Cairo", "القاهرة")});
        m_locations->places.insert("zones:3", {place(7, "Maadi", "المعادي")});
        m_locations->schools = {
            SchoolEntity{4031, "Nile School", 7, {"Nile School", "مدرسة النيل"}}};
        m_remote = std::make_shared<ScriptedProfileRemote>();
        m_profiles = std::make_shared<ProfileRepositoryImpl>(m_session, m_local, m_remote);
        m_getProfile = std::make_shared<GatedGetProfileUseCase>(m_profiles);
        m_resolve = std::make_shared<ResolveProfileLocationUseCase>(
            m_locations, std::make_shared<LocalProfileLocationNameCache>(m_localStore));
        m_logout = std::make_shared<LogoutUseCase>(m_repository, m_session, m_localStore,
                                                   LogoutUseCase::PauseDownloads{});
    }

    // The profile shows at once with every place loading, then each name as it resolves.
    void loadPublishesAtOnceAndFillsInThePlaces() {
        // Only the all-schools list waits, so country, city and zone can resolve while the school
        // is still loading.
        m_locations->gated = QStringList{"schools"};
        auto cubit = newCubit();
        QSignalSpy changes(cubit.get(), &ProfileCubit::stateChanged);
        runTask(cubit->loadProfile());
        QCOMPARE(cubit->state().kind, ProfileStatus::Kind::Success);
        QCOMPARE(cubit->state().profile.username, QStringLiteral("@mona.adel"));
        // The names fill in after loadProfile returns, so the zone is polled with QTRY rather than
        // read at once.
        QTRY_COMPARE(kindOf(*cubit, ProfileLocationField::zone), ProfileFieldValue::Kind::resolved);
        QCOMPARE(kindOf(*cubit, ProfileLocationField::school), ProfileFieldValue::Kind::loading);
        m_locations->gate.open();
        QTRY_COMPARE(cubit->state().location.value(ProfileLocationField::school),
                     ProfileFieldValue::resolved({"Nile School", "مدرسة النيل"}));
        QCOMPARE(cubit->state().location.value(ProfileLocationField::country),
                 ProfileFieldValue::resolved({"Egypt", "مصر"}));
        // The profile (the initial state is already loading), then one change per place.
        QCOMPARE(changes.count(), 5);
    }

    // With zone and school ids removed, those two fields are notProvided right after the load,
    // without waiting for any lookup.
    void missingIdsAreNotProvidedAtOnce() {
        UserAccountEntity partial = mona();
        partial.zoneId.reset();
        partial.schoolId.reset();
        m_session->setCurrentAccount(partial);
        auto cubit = newCubit();
        runTask(cubit->loadProfile());
        QCOMPARE(kindOf(*cubit, ProfileLocationField::zone), ProfileFieldValue::Kind::notProvided);
        QCOMPARE(kindOf(*cubit, ProfileLocationField::school),
                 ProfileFieldValue::Kind::notProvided);
        QTRY_COMPARE(kindOf(*cubit, ProfileLocationField::city), ProfileFieldValue::Kind::resolved);
        // No school id means the all-schools list is never requested at all, not just ignored
        // afterwards.
        QVERIFY(!m_locations->requests.contains(QStringLiteral("schools")));
    }

    void signedOutStates() {
        // With no account in the session the load reports Unauthenticated. After a session is
        // stored through the local datasource while the session service stays empty, the same load
        // reports MissingData instead.
        m_session->clear();
        auto cubit = newCubit();
        runTask(cubit->loadProfile());
        QCOMPARE(cubit->state().kind, ProfileStatus::Kind::Unauthenticated);
        runTask(m_local->saveSession(false, QStringLiteral("token"), UserAccountModel(mona())));
        runTask(cubit->loadProfile());
        QCOMPARE(cubit->state().kind, ProfileStatus::Kind::MissingData);
    }

    // A session change while a load waits: only the newer load is published, and an edit of a
    // shown profile replaces it without the loading state.
    void sessionChangesReloadAndDropOlderAnswers() {
        // The first load waits at the gate holding the old name. Changing the session meanwhile
        // starts a newer load, and after the gate opens only the newer name may end up in the
        // state.
        m_getProfile->gated = true;
        auto cubit = newCubit();
        auto first = cubit->loadProfile();
        UserAccountEntity renamed = mona();
        renamed.fullName = QStringLiteral("Mona Salem");
        m_session->setCurrentAccount(renamed);
        m_getProfile->gate.open();
        runTask(std::move(first));
        QTRY_COMPARE(cubit->state().profile.fullName, QStringLiteral("Mona Salem"));

        // From here loads run straight through. The collected kinds show that a session change on
        // a profile already shown replaces it without ever publishing Loading.
        m_getProfile->gated = false;
        QList<ProfileStatus::Kind> kinds;
        connect(cubit.get(), &ProfileCubit::stateChanged, this,
                [&] { kinds << cubit->state().kind; });
        renamed.fullName = QStringLiteral("Mona S.");
        m_session->setCurrentAccount(renamed);
        QTRY_COMPARE(cubit->state().profile.fullName, QStringLiteral("Mona S."));
        QVERIFY(!kinds.contains(ProfileStatus::Kind::Loading));
    }

    // A late place name of an earlier profile never lands on the new one.
    void lateLookUpOfAnotherProfileIsDropped() {
        // The country lookup waits. Moving the account to country 99 starts a newer load whose own
        // country lookup also waits at the same gate.
        m_locations->gated = QStringList{"countries"};
        auto cubit = newCubit();
        runTask(cubit->loadProfile());
        UserAccountEntity moved = mona();
        moved.countryId = 99;
        m_session->setCurrentAccount(moved);
        QTRY_COMPARE(cubit->state().profile.countryId, std::optional<qint64>(99));
        m_locations->gated.clear();
        // Once the gate opens, the older lookup would find Egypt (id 12), but the list has no id
        // 99, so the expected final kind is notFound; seeing resolved would mean the earlier
        // profile's answer landed on the new one.
        m_locations->gate.open();
        QTRY_COMPARE(kindOf(*cubit, ProfileLocationField::country),
                     ProfileFieldValue::Kind::notFound);
    }

    // A failing school lookup marks only that field loadFailed while the other places still
    // resolve.
    void retryLooksOnePlaceUpAgain() {
        m_locations->failing = QStringList{"schools"};
        auto cubit = newCubit();
        runTask(cubit->loadProfile());
        QTRY_COMPARE(kindOf(*cubit, ProfileLocationField::school),
                     ProfileFieldValue::Kind::loadFailed);
        QTRY_COMPARE(kindOf(*cubit, ProfileLocationField::country),
                     ProfileFieldValue::Kind::resolved);
        m_locations->failing.clear();
        m_locations->gated = QStringList{"schools"};
        // QCoro tasks start at once and run until their first suspension, so by the time
        // retryField returns the field is already loading and the request is waiting at the gate.
        auto retrying = cubit->retryField(ProfileLocationField::school);
        QCOMPARE(kindOf(*cubit, ProfileLocationField::school), ProfileFieldValue::Kind::loading);
        m_locations->gate.open();
        runTask(std::move(retrying));
        QCOMPARE(kindOf(*cubit, ProfileLocationField::school), ProfileFieldValue::Kind::resolved);
    }

    // The cubit is closed while its load waits. The spy is attached after close, so it counts only
    // what happens later: the finished load and a session cleared to no account must both publish
    // nothing.
    void closedCubitPublishesNothing() {
        m_getProfile->gated = true;
        auto cubit = newCubit();
        auto loading = cubit->loadProfile();
        cubit->close();
        QSignalSpy changes(cubit.get(), &ProfileCubit::stateChanged);
        m_getProfile->gate.open();
        runTask(std::move(loading));
        m_session->setCurrentAccount(std::nullopt);
        // Gives queued signals from the session change a chance to arrive before the count is
        // checked.
        QTest::qWait(10);
        QCOMPARE(changes.count(), 0);
    }

    // Logout clears the session service; the cubit learns of that through the session, so its
    // Unauthenticated state is polled with QTRY.
    void logoutEndsTheSession() {
        auto cubit = newCubit();
        runTask(cubit->loadProfile());
        runTask(cubit->logout());
        QVERIFY(!m_session->hasAccount());
        QTRY_COMPARE(cubit->state().kind, ProfileStatus::Kind::Unauthenticated);
    }

    // What "About you" shows for each kind of value, in both languages.
    void fieldTexts_data() {
        // label arrives already translated by the caller. For example "School" with notProvided
        // becomes "School not provided", while loadFailed lowers it inside the sentence: "Could
        // not load school information".
        QTest::addColumn<SupportedLocale>("locale");
        QTest::addColumn<QString>("label");
        QTest::addColumn<ProfileFieldValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("resolved en")
            << SupportedLocale::en << "City" << ProfileFieldValue::resolved({"Cairo", "القاهرة"})
            << "Cairo";
        QTest::newRow("resolved ar")
            << SupportedLocale::ar << "المدينة" << ProfileFieldValue::resolved({"Cairo", "القاهرة"})
            << "القاهرة";
        QTest::newRow("not provided") << SupportedLocale::en << "School"
                                      << ProfileFieldValue::notProvided() << "School not provided";
        QTest::newRow("not found") << SupportedLocale::en << "Zone" << ProfileFieldValue::notFound()
                                   << "Zone information not found";
        QTest::newRow("load failed")
            << SupportedLocale::en << "School" << ProfileFieldValue::loadFailed()
            << "Could not load school information";
        QTest::newRow("load failed ar")
            << SupportedLocale::ar << "المدرسة" << ProfileFieldValue::loadFailed()
            << "تعذّر تحميل معلومات المدرسة";
        QTest::newRow("not found ar")
            << SupportedLocale::ar << "المنطقة" << ProfileFieldValue::notFound()
            << "لم يتم العثور على معلومات المنطقة";
    }
    void fieldTexts() {
        QFETCH(SupportedLocale, locale);
        QFETCH(QString, label);
        QFETCH(ProfileFieldValue, value);
        // QTEST compares the host's text with the row's "shown" column.
        QTEST(ProfileCubitHost::fieldText(label, value, locale), "shown");
    }

    // 640 units is the first width that gets two columns; 639 stays single.
    void twoColumnsFrom640Units() {
        QVERIFY(ProfileCubitHost::isTwoColumn(640));
        QVERIFY(!ProfileCubitHost::isTwoColumn(639));
    }

    // The screen's host: the fields, the avatar of the role, the dialogs' rows and the version.
    void hostDecidesWhatTheScreenShows() {
        // The avatar key ends with the account id "1" from mona(); teacher_2 is a valid choice for
        // the teacher role set below.
        auto store = m_localStore;
        store->values.insert("tallowmere.profile.avatar.1", "teacher_2");
        auto avatar = std::make_unique<ProfileAvatarCubit>(
            std::make_shared<ProfileAvatarRepositoryImpl>(store, m_session));
        auto theme =
            std::make_shared<ThemeCubit>(std::make_shared<ThemePreferenceRepositoryImpl>(store));
        auto locale =
            std::make_shared<LocaleCubit>(std::make_shared<LocalePreferenceRepositoryImpl>(store));
        UserAccountEntity teacher = mona();
        teacher.role = UserRole::teacher;
        // An email of only spaces counts as missing, so the first field reads "Email not
        // provided".
        teacher.email = QStringLiteral("  ");
        m_session->setCurrentAccount(teacher);
        ProfileCubitHost host(newCubit(), std::move(avatar), theme, locale,
                              std::make_shared<AppInfoService>(QString()));
        runTask(host.cubit()->loadProfile());
        // Index 5 is the country, the last field; polling it waits until the place names have
        // filled in before the list is inspected.
        QTRY_COMPARE(host.aboutFields().at(5).toMap().value("text").toString(),
                     QStringLiteral("Egypt"));
        QStringList names;
        for (const QVariant& field : host.aboutFields()) {
            names << field.toMap().value("name").toString();
        }
        QCOMPARE(names, QStringList({"email", "accountType", "school", "city", "zone", "country"}));
        QCOMPARE(host.aboutFields().at(0).toMap().value("text").toString(),
                 QStringLiteral("Email not provided"));
        QCOMPARE(host.aboutFields().at(1).toMap().value("text").toString(),
                 QStringLiteral("Teacher"));
        QCOMPARE(host.avatarSource().toString(),
                 QStringLiteral("qrc:/qt/qml/Tallowmere/Kit/assets/images/avatars/teacher_2.png"));
        // An empty version string is shown as a dash.
        QCOMPARE(host.version(), QStringLiteral("—"));

        // A student's id is not one of a teacher's: nothing changes, nothing is written.
        host.chooseAvatar("student_3");
        // Choosing the current avatar leaves it selected; choosing teacher_4 changes the
        // selection, and it is then saved under the account's key, which happens asynchronously,
        // hence the QTRY.
        host.chooseAvatar("teacher_2");
        QCOMPARE(host.avatarCubit()->state().selectedId, QStringLiteral("teacher_2"));
        host.chooseAvatar("teacher_4");
        QCOMPARE(host.avatarCubit()->state().selectedId, QStringLiteral("teacher_4"));
        QTRY_COMPARE(store->values.value("tallowmere.profile.avatar.1"),
                     QStringLiteral("teacher_4"));

        // Light is the starting theme, so row 0 is the selected one.
        QCOMPARE(host.themeOptions().at(0).toMap().value("accessibleName").toString(),
                 QStringLiteral("Light, selected"));
        host.chooseTheme(QStringLiteral("sepia")); // not a row's value: nothing changes
        QVERIFY(!theme->state().dark());
        // After switching to dark and Arabic, the theme name, its row's accessible name and the
        // language name come back in Arabic, while the English row keeps its own name.
        host.chooseTheme(QStringLiteral("dark"));
        host.chooseLanguage("ar");
        host.setLanguage("ar");
        QTRY_VERIFY(theme->state().dark());
        QCOMPARE(host.themeName(), QStringLiteral("داكن"));
        QCOMPARE(host.themeOptions().at(1).toMap().value("accessibleName").toString(),
                 QStringLiteral("داكن، محددة"));
        QCOMPARE(host.languageName(), QStringLiteral("العربية"));
        QCOMPARE(host.languageOptions().at(0).toMap().value("name").toString(),
                 QStringLiteral("English"));
        // Avatar rows are numbered from one in their accessible names, so row 3 is option 4.
        QCOMPARE(host.avatarOptions().at(3).toMap().value("accessibleName").toString(),
                 QStringLiteral("خيار الصورة الرمزية 4"));
        QTRY_COMPARE(store->values.value("tallowmere.settings.theme"), QStringLiteral("dark"));
    }

    // The stored student_3 is not a teacher's avatar, so loading for a teacher falls back to
    // teacher_1; the stored value is not overwritten, since loading for a student then finds
    // student_3 again.
    void avatarLoadFallsBackToTheRolesFirst() {
        m_localStore->values.insert("tallowmere.profile.avatar.1", "student_3");
        ProfileAvatarCubit avatar(
            std::make_shared<ProfileAvatarRepositoryImpl>(m_localStore, m_session));
        avatar.load(UserRole::teacher);
        QCOMPARE(avatar.state().selectedId, QStringLiteral("teacher_1"));
        QCOMPARE(avatar.state().selected().assetPath,
                 QStringLiteral("assets/images/avatars/teacher_1.png"));
        avatar.load(UserRole::student);
        QCOMPARE(avatar.state().selectedId, QStringLiteral("student_3"));
        // The store's size before the select; any new key written by it would change this count.
        const int writes = m_localStore->values.size();
        QSignalSpy changes(&avatar, &ProfileAvatarCubit::stateChanged);
        // Selecting the avatar that is already selected publishes no state and writes nothing.
        runTask(avatar.select(avatar.state().selected()));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_localStore->values.value("tallowmere.profile.avatar.1"),
                 QStringLiteral("student_3"));
        QCOMPARE(m_localStore->values.size(), writes);
    }

    // What is typed is sent trimmed, in lower case where it is an identifier.
    void submitNormalizesTheForm() {
        // The form starts from the account's values, so the username field already holds the
        // account's username.
        auto cubit = newEditCubit(mona());
        QCOMPARE(cubit->state().username, QStringLiteral("mona.adel"));
        cubit->nameChanged("  Mona Salem ");
        // Leading "@" and spaces go and the text is lowered: "  @Mona.Salem " is sent as
        // "mona.salem". The name is only trimmed and keeps its case.
        cubit->usernameChanged("  @Mona.Salem ");
        cubit->emailChanged(" Mona@Tallowmere.TEST ");
        runTask(cubit->submit());
        QCOMPARE(m_remote->sent.size(), 1);
        const EditProfileParams& sent = m_remote->sent.first();
        QCOMPARE(sent.name, QStringLiteral("Mona Salem"));
        QCOMPARE(sent.username, QStringLiteral("mona.salem"));
        QCOMPARE(sent.email, QStringLiteral("mona@tallowmere.test"));
        // No password was typed, so the request changes no password and carries no old password.
        QVERIFY(!sent.changesPassword());
        QVERIFY(!sent.oldPassword);
        QCOMPARE(cubit->state().status, EditProfileStatus::Kind::Success);
        // After a successful save the state's account holds the values that were sent.
        QCOMPARE(cubit->state().account->username, QStringLiteral("mona.salem"));
    }

    // Each expected list is written sorted by field key, one "key=clientKey" entry per failing
    // field.
    void validation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("errors"); // "key=clientKey"
        // A name of one space trims to empty and is reported as required, like the empty email.
        QTest::newRow("empty name and e-mail")
            << " "
            << ""
            << ""
            << ""
            << ""
            << QStringList{"email=edit_profile.email_required", "name=edit_profile.name_required"};
        QTest::newRow("bad e-mail") << "Mona"
                                    << "mona@"
                                    << ""
                                    << ""
                                    << "" << QStringList{"email=edit_profile.email_invalid"};
        // A domain without a dot is rejected just like a missing domain.
        QTest::newRow("e-mail without a dot")
            << "Mona"
            << "mona@school"
            << ""
            << ""
            << "" << QStringList{"email=edit_profile.email_invalid"};
        // Typing a new password alone brings three errors: the old password becomes required, five
        // characters is too short, and the empty confirmation does not match.
        QTest::newRow("only the new password, short and unconfirmed")
            << "Mona"
            << "mona@x.eg"
            << ""
            << "short"
            << ""
            << QStringList{"confirmPassword=edit_profile.password_mismatch",
                           "oldPassword=edit_profile.old_password_required",
                           "password=edit_profile.password_too_short"};
        QTest::newRow("only the new password, confirmed")
            << "Mona"
            << "mona@x.eg"
            << ""
            << "NewPass123"
            << "NewPass123" << QStringList{"oldPassword=edit_profile.old_password_required"};
        // The confirmation keeps its trailing space, so it differs from the new password and the
        // mismatch error appears.
        QTest::newRow("passwords are not trimmed")
            << "Mona"
            << "mona@x.eg"
            << "old"
            << "NewPass123"
            << "NewPass123 " << QStringList{"confirmPassword=edit_profile.password_mismatch"};
        // Plus signs, hyphens and several dots in the address are accepted.
        QTest::newRow("all fine") << "Mona"
                                  << "first.last+tag@my-school.edu.eg"
                                  << "old"
                                  << "NewPass123"
                                  << "NewPass123" << QStringList{};
    }
    void validation() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, oldPassword);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QStringList, errors);
        EditProfileState state = EditProfileState::fromAccount(mona());
        state.name = name;
        state.email = email;
        state.oldPassword = oldPassword;
        state.password = password;
        state.confirmPassword = confirm;
        QStringList found;
        // Validation is checked on the normalized state, so trimming happens before the required
        // and format checks.
        const auto failed = EditProfileCubit::validate(EditProfileCubit::normalized(state));
        for (auto it = failed.begin(); it != failed.end(); ++it) {
            found << it.key() + QLatin1Char('=') + it.value();
        }
        QCOMPARE(found, errors);
    }

    // An account without a zone or school can still save: the ids it lacks are not sent.
    void incompleteLocationStillSaves() {
        // A password change is included to show that the missing zone and school do not block the
        // save.
        UserAccountEntity partial = mona();
        partial.zoneId.reset();
        partial.schoolId.reset();
        m_session->setCurrentAccount(partial);
        auto cubit = newEditCubit(partial);
        cubit->oldPasswordChanged("Mona@12345");
        cubit->passwordChanged("NewPass123");
        cubit->confirmPasswordChanged("NewPass123");
        runTask(cubit->submit());
        QCOMPARE(cubit->state().status, EditProfileStatus::Kind::Success);
        QCOMPARE(m_remote->sent.size(), 1);
        // The absent zone means no regionId is sent; after saving, the session's account still has
        // country 12 and no zone.
        QVERIFY(!m_remote->sent.first().regionId);
        QVERIFY(m_remote->sent.first().changesPassword());
        QCOMPARE(m_session->currentAccount()->countryId, std::optional<qint64>(12));
        QVERIFY(!m_session->currentAccount()->zoneId);
    }

    // Server keys map to form fields: current_password to oldPassword, region_id to zone, email to
    // email, and only the first message of each list is kept. A non-empty list under an unknown
    // key (nickname) shows the failure message as a banner; an empty list is skipped without a
    // banner.
    void serverErrorsGoToTheirFields_data() {
        QTest::addColumn<FieldErrors>("apiErrors");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("banner"); // "" for none
        QTest::newRow("current password under old password")
            << FieldErrors{{"current_password", {"Wrong password.", "Second."}}}
            << QStringList{"oldPassword=Wrong password."} << "";
        QTest::newRow("a known and an unknown field")
            << FieldErrors{{"email", {"The email has already been taken."}}, {"nickname", {"Odd."}}}
            << QStringList{"email=The email has already been taken."} << "Validation failed";
        QTest::newRow("nothing known")
            << FieldErrors{{"nickname", {"Odd."}}} << QStringList{} << "Validation failed";
        QTest::newRow("empty lists are skipped")
            << FieldErrors{{"username", {}}, {"region_id", {"Bad zone."}}}
            << QStringList{"zone=Bad zone."} << "";
    }
    void serverErrorsGoToTheirFields() {
        QFETCH(FieldErrors, apiErrors);
        QFETCH(QStringList, fields);
        QFETCH(QString, banner);
        // A 422 bad request whose field errors come from the row.
        m_remote->failure = Failure("Validation failed", FailureKind::badRequest, 422, apiErrors);
        auto cubit = newEditCubit(mona());
        runTask(cubit->submit());
        const EditProfileState& state = cubit->state();
        // The form goes back to Editing so the user can correct the fields.
        QCOMPARE(state.status, EditProfileStatus::Kind::Editing);
        QStringList found;
        for (auto it = state.fieldErrors.begin(); it != state.fieldErrors.end(); ++it) {
            found << it.key() + QLatin1Char('=') + it.value();
        }
        QCOMPARE(found, fields);
        QCOMPARE(state.generalError ? state.generalError->message : QString(), banner);

        // Typing in a field clears its error and the banner.
        cubit->emailChanged("mona@x.eg");
        // Typing in the email field clears its own error and the banner together.
        QVERIFY(!cubit->state().fieldErrors.contains("email"));
        QVERIFY(!cubit->state().generalError);
    }

    // A network failure with an empty message still yields a banner carrying the network kind.
    void networkFailureShowsInTheBanner() {
        m_remote->failure = Failure("", FailureKind::network);
        auto cubit = newEditCubit(mona());
        runTask(cubit->submit());
        QCOMPARE(cubit->state().generalError,
                 std::optional<EditProfileGeneralError>({FailureKind::network, ""}));
    }

    // The gated remote keeps the first submit in Submitting; a second submit made meanwhile
    // returns without sending, so only one request is recorded.
    void secondSaveWhileOneRunsIsRefused() {
        m_remote->gated = true;
        auto cubit = newEditCubit(mona());
        auto first = cubit->submit();
        QCOMPARE(cubit->state().status, EditProfileStatus::Kind::Submitting);
        runTask(cubit->submit());
        QCOMPARE(m_remote->sent.size(), 1);
        m_remote->gate.open();
        runTask(std::move(first));
        QCOMPARE(cubit->state().status, EditProfileStatus::Kind::Success);
    }

    // The host shows client keys as their texts, server messages as they are, and tells the
    // screen once when the edit was saved.
    void editHostTextsAndSavedSignal() {
        // An invalid email and a five-character password fail on the client. The host shows client
        // keys as texts in the current language, while a server message is returned unchanged even
        // in Arabic.
        EditProfileCubitHost host(newEditCubit(mona()));
        QSignalSpy saved(&host, &EditProfileCubitHost::saved);
        host.emailChanged("nope");
        host.passwordChanged("short");
        runTask(host.cubit()->submit());
        QCOMPARE(host.errors().value("email").toString(),
                 QStringLiteral("Please enter a valid email address."));
        host.setLanguage("ar");
        QCOMPARE(host.errors().value("password").toString(), QStringLiteral("8 أحرف على الأقل."));
        QCOMPARE(EditProfileCubitHost::errorText("The username has already been taken.",
                                                 SupportedLocale::ar),
                 QStringLiteral("The username has already been taken."));
        host.emailChanged("mona@x.eg");
        // Clearing the password removes the password rules, so with a valid email the second
        // submit succeeds, saved fires once and no errors remain.
        host.passwordChanged("");
        runTask(host.cubit()->submit());
        QCOMPARE(saved.count(), 1);
        QVERIFY(host.errors().isEmpty());
    }

    // A host built without a cubit has no account; its submit does nothing and nothing reaches the
    // remote.
    void signedOutEditHasNoForm() {
        EditProfileCubitHost host(std::unique_ptr<EditProfileCubit>{});
        QVERIFY(!host.hasAccount());
        host.submit();
        QCOMPARE(m_remote->sent.size(), 0);
    }
};

// The tests need an event loop for signals, coroutines and QTRY but no widgets; the moc include is
// required because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestProfileCubits)
#include "tst_profile_cubits.moc"
