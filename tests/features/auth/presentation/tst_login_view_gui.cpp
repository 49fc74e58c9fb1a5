/*
 * Drives the real application window through its welcome and sign-in screens with simulated clicks
 * and key presses, then checks the router location, on-screen text and the session service after
 * each step. initTestCase opens one WindowTestRig, and every slot shares its window, router and
 * server in declaration order, so each slot starts from wherever the previous one left the router;
 * most finish by returning to /welcome. The shared m_online flag answers the reachability check,
 * so a slot can switch the app between online and offline while the network status source keeps
 * reporting no connection. Mail codes are read from the rig's server, which one slot resets first.
 */
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/connectivity/network_status_source.h"
#include "core/services/current_session_service.h"
#include "support/app_window_fixture.h"
#include "support/test_support.h"
#include "support/window_test_rig.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The welcome and sign-in screens in the whole window, signing in against the local platform
// server. The registry holds the rows these screens use, with the API client on the server.
class TestLoginViewGui : public QObject {
    Q_OBJECT
private:
    // Owns the window and the local server. The three raw pointers below are borrowed from it and
    // are only valid until cleanupTestCase resets it.
    std::unique_ptr<WindowTestRig> m_rig;
    AppWindowFixture* m_app = nullptr;
    AppRouter* m_router = nullptr;
    QQuickWindow* m_window = nullptr;
    // Held in a shared_ptr so the reachability lambda can capture it by value and still see every
    // later write from a test slot; it starts online.
    std::shared_ptr<bool> m_online = std::make_shared<bool>(true);

    // Returns nullptr when the item is not present, which slots use both to wait for an item and
    // to check that one is not shown.
    [[nodiscard]] QQuickItem* findItem(const char* name) const {
        return m_app->findItem(QLatin1String(name), true);
    }
    // The window's toast host (the item that shows Toasts' messages).
    static QQuickItem* findToast(QQuickItem* item) {
        // The host is recognised by having a currentMessage property. The search is depth-first,
        // checks each item before its children, and returns the first match or nullptr if none is
        // found.
        if (item->metaObject()->indexOfProperty("currentMessage") >= 0) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findToast(child)) {
                return found;
            }
        }
        return nullptr;
    }
    void click(QQuickItem* item) { m_app->click(item); }
    // Types into the text input of an AppTextFormField.
    void typeInto(const char* fieldName, const QString& text) {
        QQuickItem* field = findItem(fieldName);
        QVERIFY(field);
        // The form field exposes its inner text input through its "field" property, and typing has
        // to go to that input.
        auto* input = field->property("field").value<QQuickItem*>();
        QVERIFY(input);
        // Key clicks are sent to the window, which delivers them to the focused item. Without
        // waiting for focus to arrive, the keystrokes could land in the previously focused field.
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        for (const QChar c : text) {
            // Each character becomes one key click on the window.
            QTest::keyClick(m_window, c.toLatin1());
        }
    }
    // Screenshots are taken only in the English locale.
    void saveScreenshots(const QString& name) { m_app->saveScreenshots(name, SupportedLocale::en); }

private Q_SLOTS:
    void initTestCase() {
        m_rig = std::make_unique<WindowTestRig>();
        ServiceLocatorOptions options = m_rig->options();
        // The OS reports no network; whether the server answers decides, and the test says.
        options.networkStatus = std::make_shared<FakeNetworkStatusSource>(
            QList{NetworkStatusSource::ConnectionKind::none});
        // Evaluated again on every check, so the answer follows the current value of m_online.
        options.reachabilityCheck = [online = m_online]() -> QCoro::Task<bool> {
            co_return *online;
        };
        QVERIFY(m_rig->open(std::move(options)));
        m_app = m_rig->app();
        m_router = m_app->router();
        m_window = m_app->window();
        // Gives the first screen up to five seconds to appear before any slot runs.
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/welcome"), 5000);
    }

    // Closes the window and server; m_app, m_router and m_window dangle after this.
    void cleanupTestCase() { m_rig.reset(); }

    // Offline on a device where nobody has signed in: the panel replaces the form.
    void offlinePanelOnAFreshDevice() {
        *m_online = false;
        QTRY_VERIFY(findItem("continueAsTeacherButton"));
        click(findItem("continueAsTeacherButton"));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/login?role=teacher"));
        QTRY_VERIFY(findItem("offlineLoginPanel"));
        QVERIFY(!findItem("signInButton"));
        saveScreenshots(QStringLiteral("login_offline_panel"));

        // Nothing saved meanwhile: "Continue Offline" leaves the panel as it is.
        click(findItem("offlinePanelContinueButton"));
        // There is nothing to poll for here, so a fixed wait gives the button time to act before
        // checking that the panel is still shown.
        QTest::qWait(100);
        QVERIFY(findItem("offlineLoginPanel"));
        click(findItem("offlinePanelBackButton"));
        // The flag is set back to online afterwards so later slots can reach the server.
        QTRY_COMPARE(m_router->location(), QStringLiteral("/welcome"));
        *m_online = true;
    }

    void wrongPasswordShowsTheErrorToastEachTime() {
        m_router->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        typeInto("identifierField", QStringLiteral("mona.adel"));
        typeInto("passwordField", QStringLiteral("wrong-password"));
        // Looked up once and reused across both attempts.
        QQuickItem* toast = findToast(m_window->contentItem());
        QVERIFY(toast);
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Dismissing first means that shown becoming true can only come from this attempt's
            // submission. The second pass proves that the same error appears again.
            QMetaObject::invokeMethod(toast, "dismiss");
            QVERIFY(!toast->property("shown").toBool());
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(toast->property("shown").toBool(), 10000);
            QCOMPARE(toast->property("currentMessage").toString(),
                     QStringLiteral("The email or password is incorrect."));
        }
        // A rejected sign-in never leaves the login route.
        QCOMPARE(m_router->location(), QStringLiteral("/login?role=student"));
        m_router->go(QStringLiteral("/welcome"));
    }

    void studentSignsInWithEmailAndOut() {
        // Relies on the previous slot having returned to /welcome.
        QTRY_VERIFY(findItem("continueAsStudentButton"));
        saveScreenshots(QStringLiteral("welcome"));
        click(findItem("continueAsStudentButton"));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        saveScreenshots(QStringLiteral("login"));

        typeInto("identifierField", QStringLiteral("mona@tallowmere.test"));
        typeInto("passwordField", QStringLiteral("Mona@12345"));
        // Enter in the password field submits.
        QTest::keyClick(m_window, Qt::Key_Return);
        // The ten-second timeout covers the round trip to the local server.
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/home"), 10000);

        QQuickItem* greeting = nullptr;
        // The assignment inside the retry macro keeps the item once it appears, so the text can be
        // checked next.
        QTRY_VERIFY((greeting = findItem("homeGreeting")) != nullptr);
        QTRY_COMPARE(greeting->property("text").toString(), QStringLiteral("Welcome, Mona!"));

        click(findItem("signOutButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/welcome"), 10000);
        // Signing out must also clear the account from the session service, not just change the
        // route.
        QVERIFY(!ServiceRegistry::instance().get<CurrentSessionService>()->hasAccount());
    }

    void teacherOnStudentScreenGetsTheWrongRoleNotice() {
        m_router->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        typeInto("identifierField", QStringLiteral("sara.teacher"));
        typeInto("passwordField", QStringLiteral("Sara@12345"));
        click(findItem("signInButton"));

        QQuickItem* message = nullptr;
        // A wrong-role sign-in stays on this screen and shows a notice whose button leads to the
        // other role's login.
        QTRY_VERIFY_WITH_TIMEOUT((message = findItem("roleMismatchMessage")) != nullptr, 10000);
        QCOMPARE(message->property("text").toString(),
                 QStringLiteral("This is a Teacher account. Please use the Teacher login."));
        saveScreenshots(QStringLiteral("login_role_mismatch"));
        click(findItem("roleMismatchGoButton"));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/login?role=teacher"));
        // No session is kept for the mismatched account.
        QVERIFY(!ServiceRegistry::instance().get<CurrentSessionService>()->hasAccount());
    }

    void inactiveAccountGetsTheCodeEntry() {
        m_router->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        typeInto("identifierField", QStringLiteral("karim@tallowmere.test"));
        typeInto("passwordField", QStringLiteral("Karim@12345"));
        QTest::keyClick(m_window, Qt::Key_Return);

        QQuickItem* resend = nullptr;
        // For an inactive account, the code entry appears instead of the home screen.
        QTRY_VERIFY_WITH_TIMEOUT((resend = findItem("otpResendButton")) != nullptr, 10000);
        // The automatic resend went out, so the cooldown already runs.
        QTRY_VERIFY(
            resend->property("text").toString().startsWith(QStringLiteral("Resend code in ")));
        // The resend button stays disabled while the cooldown runs.
        QVERIFY(!resend->isEnabled());
        saveScreenshots(QStringLiteral("login_code_entry"));

        // A non-empty code recorded by the server for this address proves that the automatic
        // resend mailed one.
        const QString code = m_rig->server().lastMailCode(QStringLiteral("karim@tallowmere.test"));
        QVERIFY(!code.isEmpty());
        typeInto("otpCodeField", code);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/home"), 10000);
        QTRY_VERIFY(findItem("homeGreeting"));
        // Clearing the session directly, without the sign-out button, also returns the router to
        // /welcome, which the next line waits for.
        ServiceRegistry::instance().get<CurrentSessionService>()->clear();
        QTRY_COMPARE(m_router->location(), QStringLiteral("/welcome"));
    }

    // A user name cannot receive the code: the form asks for the account's e-mail first.
    void inactiveAccountByUserNameAsksForTheEmail() {
        // The reset ensures a code mailed during the previous slot cannot fill the empty-code
        // check below.
        QVERIFY(m_rig->server().reset());
        m_router->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        typeInto("identifierField", QStringLiteral("karim.new"));
        typeInto("passwordField", QStringLiteral("Karim@12345"));
        QTest::keyClick(m_window, Qt::Key_Return);

        QQuickItem* send = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((send = findItem("verificationEmailSendButton")) != nullptr,
                                 10000);
        // No mail has gone out yet, because the user name gives no address to send to.
        QVERIFY(m_rig->server().lastMailCode(QStringLiteral("karim@tallowmere.test")).isEmpty());
        // Send stays disabled until an e-mail is typed.
        QVERIFY(!send->isEnabled());
        saveScreenshots(QStringLiteral("login_code_email"));
        typeInto("verificationEmailField", QStringLiteral("karim@tallowmere.test"));
        QTRY_VERIFY(send->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Return);

        QQuickItem* resend = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((resend = findItem("otpResendButton")) != nullptr, 10000);
        QTRY_VERIFY(
            resend->property("text").toString().startsWith(QStringLiteral("Resend code in ")));
        const QString code = m_rig->server().lastMailCode(QStringLiteral("karim@tallowmere.test"));
        QVERIFY(!code.isEmpty());
        typeInto("otpCodeField", code);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/home"), 10000);
        // The session belongs to the account behind the e-mail that received the code.
        QCOMPARE(ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount()->email,
                 QStringLiteral("karim@tallowmere.test"));
        ServiceRegistry::instance().get<CurrentSessionService>()->clear();
        QTRY_COMPARE(m_router->location(), QStringLiteral("/welcome"));
    }
};

QTEST_MAIN(TestLoginViewGui)
#include "tst_login_view_gui.moc"
