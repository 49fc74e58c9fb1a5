/*
 * Runs the registration wizard in a full window through AccountScreensHarness, which supplies a
 * router, a test server with a mailbox and fault injection, input helpers and screenshots. The
 * harness is created once in initTestCase and shared, so the tests run in declaration order
 * against one window. The successful journeys end by clearing the session and returning to
 * /welcome. stateValue reads the wizard's state through the view's ownedCubit and its state
 * gadget, so checks follow the cubit rather than the visible text. Waits that involve a server
 * round trip or mail use ten-second timeouts.
 */
#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"

#include "registration_gui_support.h"
#include "support/gui_test_main.h"

// The registration wizard in the whole window against the local platform server: the journeys
// of a student and a teacher with the e-mailed code, the refusals the server gives, and the
// location cascade with a failing list.
class TestRegistrationViewGui : public QObject {
    Q_OBJECT
private:
    // Built once in initTestCase and released in cleanupTestCase; every test shares it.
    std::unique_ptr<AccountScreensHarness> m_ui;

    [[nodiscard]] QQuickItem* find(const char* name) const { return m_ui->find(name); }
    [[nodiscard]] QQuickItem* forward() const { return find("registrationForwardButton"); }
    // The wizard's current state value, read through the screen.
    [[nodiscard]] QVariant stateValue(const char* field) const {
        // Returns an invalid QVariant when the view is not on screen, so step() then reads 0.
        QQuickItem* view = find("registrationView");
        if (!view) {
            return {};
        }
        // The state is a value-type gadget, so its property is looked up through the meta-object
        // and read from the variant's data. For example, cityId reads null until a city is chosen.
        QObject* cubit = view->property("ownedCubit").value<QObject*>();
        const QVariant state = cubit->property("state");
        const QMetaObject* meta = state.metaType().metaObject();
        const int index = meta->indexOfProperty(field);
        return meta->property(index).readOnGadget(state.constData());
    }
    [[nodiscard]] int step() const { return stateValue("step").toInt(); }
    // The forward button is enabled only when the current step can continue, so this waits for
    // that before clicking.
    void goForward() {
        QTRY_VERIFY(forward()->isEnabled());
        m_ui->click(forward());
    }
    // Chooses in a searchable location field by typing and Enter.
    void chooseIn(const char* field, const QString& text) {
        QQuickItem* item = find(field);
        QVERIFY2(item, field);
        // Typing only starts once the field can open, so the list it searches is available.
        QTRY_VERIFY(item->property("canOpen").toBool());
        m_ui->typeInto(item, text);
        m_ui->key(Qt::Key_Return);
    }
    // Opens the wizard of a role from the sign-in screen.
    void openWizard(const QString& role) {
        // Starts at sign-in for the role and follows the create-account link. The route must carry
        // the same role, and the first field must appear.
        m_ui->router()->go(QStringLiteral("/login?role=") + role);
        QTRY_VERIFY(find("createAccountLink"));
        m_ui->click(find("createAccountLink"));
        QTRY_COMPARE(m_ui->router()->location(), QStringLiteral("/register?role=") + role);
        QTRY_VERIFY(find("fullNameField"));
    }
    void fillStep1(const QString& username, const QString& email) {
        m_ui->typeInto("fullNameField", QStringLiteral("Laila Samir"));
        m_ui->typeInto("usernameField", username);
        m_ui->typeInto("emailField", email);
    }
    // Country by the keyboard in the plain drop-down, the rest by typing.
    void fillStep2(int countryDowns, const QString& city, const QString& zone,
                   const QString& school) {
        // countryDowns is how many Down presses move the plain drop-down's selection. The wait on
        // countryId makes sure the choice reached the state before later fields are used.
        QQuickItem* country = find("countryFieldPlain");
        QVERIFY(country);
        auto* combo = country->property("combo").value<QQuickItem*>();
        QTRY_VERIFY(combo->isEnabled());
        combo->forceActiveFocus();
        for (int i = 0; i < countryDowns; ++i) {
            m_ui->key(Qt::Key_Down);
        }
        QTRY_VERIFY(stateValue("countryId").isValid() && !stateValue("countryId").isNull());
        if (!city.isEmpty()) {
            chooseIn("cityFieldSearchable", city);
            QTRY_VERIFY(!stateValue("cityId").isNull());
        }
        if (!zone.isEmpty()) {
            chooseIn("zoneFieldSearchable", zone);
            QTRY_VERIFY(!stateValue("zoneId").isNull());
        }
        if (!school.isEmpty()) {
            chooseIn("schoolFieldSearchable", school);
            QTRY_VERIFY(!stateValue("schoolId").isNull());
        }
    }
    // A mismatched confirmation is typed first only for a screenshot, then corrected. On step 5,
    // forward stays disabled until Space toggles the terms box.
    void fillSteps3to5(const QString& code) {
        QTRY_COMPARE(step(), 3);
        m_ui->typeInto("accessCodeField", code);
        m_ui->screenshots(QStringLiteral("registration_step3"));
        goForward();
        QTRY_COMPARE(step(), 4);
        m_ui->typeInto("newPasswordField", QStringLiteral("Laila@12345"));
        m_ui->typeInto("confirmPasswordField", QStringLiteral("Laila@1234"));
        m_ui->screenshots(QStringLiteral("registration_step4_mismatch"));
        m_ui->typeInto("confirmPasswordField", QStringLiteral("Laila@12345"));
        goForward();
        QTRY_COMPARE(step(), 5);
        QTRY_VERIFY(find("termsCheckBox"));
        QVERIFY(!forward()->isEnabled());
        find("termsCheckBox")->forceActiveFocus();
        m_ui->key(Qt::Key_Space);
        QTRY_VERIFY(forward()->isEnabled());
    }
    // Dismissing the toast keeps its text from satisfying the next expectToast.
    void expectToast(const QString& text) {
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->toastText(), text, 10000);
        m_ui->dismissToast();
    }
    // Uses the last code the test server mailed to that address; Enter submits it, and success is
    // the /register/success route.
    void verifyWithMailedCode(const QString& email) {
        QTRY_VERIFY_WITH_TIMEOUT(find("otpCodeField"), 10000);
        const QString code = m_ui->server().lastMailCode(email);
        QVERIFY(!code.isEmpty());
        m_ui->typeInto("otpCodeField", code);
        m_ui->key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->router()->location(), QStringLiteral("/register/success"),
                                  10000);
    }
    // The success screen is public, so signing out leaves it where it is.
    void signOut() {
        // Clears the session through the registry and then navigates, since the success screen
        // stays where it is.
        ServiceRegistry::instance().get<CurrentSessionService>()->clear();
        m_ui->router()->go(QStringLiteral("/welcome"));
        QTRY_COMPARE(m_ui->router()->location(), QStringLiteral("/welcome"));
    }

private Q_SLOTS:
    // The window must be exposed and the router must settle on /welcome within five seconds before
    // any test runs.
    void initTestCase() {
        m_ui = std::make_unique<AccountScreensHarness>();
        QVERIFY(m_ui->isReady());
        QVERIFY(QTest::qWaitForWindowExposed(m_ui->window()));
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->router()->location(), QStringLiteral("/welcome"), 5000);
    }
    void cleanupTestCase() { m_ui.reset(); }

    // The full student journey. Enter moves on from step 1 once it is complete. The typed text
    // picks a school whose full name the state check confirms.
    void studentRegistersThroughAllFiveSteps() {
        openWizard(QStringLiteral("student"));
        QVERIFY(!forward()->isEnabled());
        QVERIFY(find("registrationSignInLink"));
        m_ui->screenshots(QStringLiteral("registration_step1"));
        fillStep1(QStringLiteral("laila.s"), QStringLiteral("laila@tallowmere.test"));
        // Enter in a field goes on once the step is complete.
        m_ui->key(Qt::Key_Return);
        QTRY_COMPARE(step(), 2);

        fillStep2(1, QStringLiteral("Giza"), QStringLiteral("Dokki"), QStringLiteral("Dokki"));
        QCOMPARE(stateValue("schoolName").toString(), QStringLiteral("Dokki Language School"));
        // Another city clears the zone and the school, and the school field waits for a zone.
        chooseIn("cityFieldSearchable", QStringLiteral("Cairo"));
        QTRY_COMPARE(stateValue("cityName").toString(), QStringLiteral("Cairo"));
        QVERIFY(stateValue("zoneId").isNull());
        QVERIFY(stateValue("schoolId").isNull());
        QTRY_VERIFY(!find("schoolField")->property("fieldEnabled").toBool());
        QVERIFY(!forward()->isEnabled());
        chooseIn("zoneFieldSearchable", QStringLiteral("Maadi"));
        chooseIn("schoolFieldSearchable", QStringLiteral("Maadi"));
        QTRY_COMPARE(stateValue("schoolName").toString(), QStringLiteral("Maadi Modern School"));
        m_ui->screenshots(QStringLiteral("registration_step2"));

        // Back to step 1 and on again: the choices are all still shown.
        m_ui->click(find("registrationBackButton"));
        QTRY_COMPARE(step(), 1);
        goForward();
        QTRY_COMPARE(step(), 2);
        QQuickItem* school = find("schoolFieldSearchable");
        QTRY_COMPARE(m_ui->inputOf(school)->property("text").toString(),
                     QStringLiteral("Maadi Modern School"));
        goForward();

        // Typed with surrounding spaces; the state keeps it trimmed.
        fillSteps3to5(QStringLiteral(" TMB-REG1-0001 "));
        QCOMPARE(stateValue("accessCode").toString(), QStringLiteral("TMB-REG1-0001"));
        m_ui->screenshots(QStringLiteral("registration_step5"));
        m_ui->click(forward());

        // The code stage: countdown running, no back arrow.
        QQuickItem* resend = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((resend = find("otpResendButton")) != nullptr, 10000);
        QTRY_VERIFY(
            resend->property("text").toString().startsWith(QStringLiteral("Resend code in 3")));
        QVERIFY(!find("appBarBackButton"));
        m_ui->screenshots(QStringLiteral("registration_code"));

        verifyWithMailedCode(QStringLiteral("laila@tallowmere.test"));
        QTRY_VERIFY(find("registrationGoToLibrary"));
        m_ui->screenshots(QStringLiteral("registration_success"));
        const auto account =
            ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
        QVERIFY(account);
        QCOMPARE(account->username, QStringLiteral("laila.s"));
        QCOMPARE(account->role, UserRole::student);
        m_ui->click(find("registrationGoToLibrary"));
        QTRY_COMPARE(m_ui->router()->location(), QStringLiteral("/home"));
        signOut();
    }

    // A used code, a taken user name and a wrong code each say why; then the teacher gets in.
    void teacherRegistersAfterTheServerRefusesTwice() {
        openWizard(QStringLiteral("teacher"));
        fillStep1(QStringLiteral("mona.adel"), QStringLiteral("hoda@tallowmere.test"));
        goForward();
        fillStep2(1, QStringLiteral("Cairo"), QStringLiteral("Nasr"), QStringLiteral("Nile"));
        goForward();
        fillSteps3to5(QStringLiteral("TMB-USED-0000"));
        m_ui->click(forward());
        // The server names the first problem it finds: the user name here.
        expectToast(QStringLiteral("The username has already been taken."));
        QCOMPARE(step(), 5);

        // Four back clicks go from step 5 to step 1.
        for (int i = 0; i < 4; ++i) {
            m_ui->click(find("registrationBackButton"));
        }
        QTRY_COMPARE(step(), 1);
        m_ui->typeInto("usernameField", QStringLiteral("hoda.t"));
        // goForward waits for each step to be valid, so these pairs move through the steps whose
        // data is kept.
        goForward();
        goForward();
        QTRY_COMPARE(step(), 3);
        goForward();
        goForward();
        QTRY_COMPARE(step(), 5);
        m_ui->click(forward());
        expectToast(QStringLiteral("This access code has already been used."));

        for (int i = 0; i < 2; ++i) {
            m_ui->click(find("registrationBackButton"));
        }
        QTRY_COMPARE(step(), 3);
        m_ui->typeInto("accessCodeField", QStringLiteral("TMB-REG2-0002"));
        goForward();
        goForward();
        QTRY_COMPARE(step(), 5);
        m_ui->click(forward());

        QTRY_VERIFY_WITH_TIMEOUT(find("otpCodeField"), 10000);
        const QString code = m_ui->server().lastMailCode(QStringLiteral("hoda@tallowmere.test"));
        // Chooses a six-digit code that always differs from the mailed one, so the attempt is
        // refused.
        m_ui->typeInto("otpCodeField", code == QLatin1String("999999") ? QStringLiteral("999998")
                                                                       : QStringLiteral("999999"));
        m_ui->key(Qt::Key_Return);
        expectToast(QStringLiteral("The verification code is invalid or has expired."));
        QVERIFY(find("otpCodeField"));

        verifyWithMailedCode(QStringLiteral("hoda@tallowmere.test"));
        const auto account =
            ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
        QVERIFY(account);
        QCOMPARE(account->role, UserRole::teacher);
        QCOMPARE(account->school, QStringLiteral("Nile Valley School"));
        signOut();
    }

    // The code stage has a way out: the account exists, so it can be verified at sign-in.
    void codeStageLeadsBackToSignIn() {
        openWizard(QStringLiteral("student"));
        fillStep1(QStringLiteral("sami.k"), QStringLiteral("sami@tallowmere.test"));
        goForward();
        fillStep2(1, QStringLiteral("Giza"), QStringLiteral("October"), QStringLiteral("October"));
        goForward();
        fillSteps3to5(QStringLiteral("TMB-ENGL-5555"));
        m_ui->click(forward());
        QTRY_VERIFY_WITH_TIMEOUT(find("registrationBackToSignIn"), 10000);
        m_ui->click(find("registrationBackToSignIn"));
        QTRY_COMPARE(m_ui->router()->location(), QStringLiteral("/login?role=student"));
    }

    // The server fails the city list once: the city field says so and Retry asks again.
    void failedCityListOffersRetry() {
        // One 500 reply with a blank message, used once ("times": 1), so the retry gets the real
        // list.
        QVERIFY(m_ui->server().setFault("GET", "/api/countries/2/cities",
                                        QJsonObject{{"type", "respond"},
                                                    {"status", 500},
                                                    {"body", "{\"message\": \"\"}"},
                                                    {"times", 1}}));
        openWizard(QStringLiteral("student"));
        fillStep1(QStringLiteral("rami.z"), QStringLiteral("rami@tallowmere.test"));
        goForward();
        // Only the country is chosen; its city list request meets the injected fault.
        fillStep2(2, {}, {}, {});
        QCOMPARE(stateValue("countryName").toString(), QStringLiteral("Saudi Arabia"));
        QQuickItem* retry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((retry = find("cityFieldRetry")) != nullptr, 10000);
        QQuickItem* city = find("cityFieldSearchable");
        // The city field shows an error text even though the server's message was blank, and the
        // zone field stays disabled.
        QVERIFY(!city->property("errorText").toString().isEmpty());
        QVERIFY(!find("zoneField")->property("fieldEnabled").toBool());
        m_ui->screenshots(QStringLiteral("registration_city_retry"));
        m_ui->click(retry);
        QTRY_VERIFY(!find("cityFieldRetry"));
        QTRY_VERIFY(city->property("canOpen").toBool());
        QCOMPARE(city->property("errorText").toString(), QString());
        chooseIn("cityFieldSearchable", QStringLiteral("Riyadh"));
        QTRY_COMPARE(stateValue("cityName").toString(), QStringLiteral("Riyadh"));
        // Clearing the country clears everything after it.
        m_ui->click(find("dropdownClearButton"));
        QTRY_VERIFY(stateValue("countryId").isNull());
        QVERIFY(stateValue("cityId").isNull());
        QTRY_VERIFY(!find("cityField")->property("fieldEnabled").toBool());
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestRegistrationViewGui)
#include "tst_registration_view_gui.moc"
