#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"

#include "registration_gui_support.h"
#include "support/gui_test_main.h"

namespace {
const QString omarEmail = QStringLiteral("omar@tallowmere.test");
const QString oldPassword = QStringLiteral("Omar@12345");
const QString newPassword = QStringLiteral("Fresh@2024");
} // namespace

// Password reset in the whole window against the local platform server: opened from the sign-in
// screen, through the e-mailed code, back to sign-in; the old password then fails online and
// offline.
class TestForgotPasswordViewGui : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccountScreensHarness> m_ui;

    [[nodiscard]] QQuickItem* find(const char* name) const { return m_ui->find(name); }
    void expectToast(const QString& text) {
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->toastText(), text, 10000);
        m_ui->dismissToast();
    }
    void signIn(const QString& identifier, const QString& password) {
        m_ui->router()->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(find("signInButton"));
        m_ui->typeInto("identifierField", identifier);
        m_ui->typeInto("passwordField", password);
        m_ui->key(Qt::Key_Return);
    }
    void signOut() {
        ServiceRegistry::instance().get<CurrentSessionService>()->clear();
        QTRY_COMPARE(m_ui->router()->location(), QStringLiteral("/welcome"));
    }
    // Whether the window's focus lies on `target` or inside it.
    [[nodiscard]] bool focusIn(const QQuickItem* target) const {
        for (QQuickItem* item = m_ui->window()->activeFocusItem(); item;
             item = item->parentItem()) {
            if (item == target) {
                return true;
            }
        }
        return false;
    }
    // Presses Tab (or Shift+Tab) until the focus reaches `target`, as a keyboard user would.
    bool tabUntilFocusIn(const QQuickItem* target, Qt::KeyboardModifier modifier) {
        for (int i = 0; i < 20 && target && !focusIn(target); ++i) {
            QTest::keyClick(m_ui->window(), Qt::Key_Tab, modifier);
        }
        return target && focusIn(target);
    }
    void openFromSignIn() {
        m_ui->router()->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(find("forgotPasswordLink"));
        m_ui->click(find("forgotPasswordLink"));
        QTRY_VERIFY(find("resetEmailField"));
        QCOMPARE(m_ui->router()->location(), QStringLiteral("/forgot-password?role=student"));
    }

private Q_SLOTS:
    void initTestCase() {
        m_ui = std::make_unique<AccountScreensHarness>();
        QVERIFY(m_ui->isReady());
        QVERIFY(QTest::qWaitForWindowExposed(m_ui->window()));
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->router()->location(), QStringLiteral("/welcome"), 5000);
    }
    void cleanupTestCase() { m_ui.reset(); }

    void backArrowReturnsToTheSignInScreen() {
        openFromSignIn();
        m_ui->click(find("appBarBackButton"));
        QTRY_COMPARE(m_ui->router()->location(), QStringLiteral("/login?role=student"));
        QTRY_VERIFY(find("signInButton"));
        // The "Back to sign in" link does the same.
        m_ui->click(find("forgotPasswordLink"));
        QTRY_VERIFY(find("resetBackToSignInLink"));
        m_ui->click(find("resetBackToSignInLink"));
        QTRY_VERIFY(find("signInButton"));
        QCOMPARE(m_ui->router()->location(), QStringLiteral("/login?role=student"));
    }

    // The whole first step with the keyboard alone: Tab to the link on the sign-in screen, the
    // e-mail typed, Tab to the button, Space; Shift+Tab back to the app bar's arrow.
    void keyboardAlone() {
        m_ui->router()->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(find("forgotPasswordLink"));
        QVERIFY(tabUntilFocusIn(find("forgotPasswordLink"), Qt::NoModifier));
        m_ui->key(Qt::Key_Return);
        QTRY_VERIFY(find("resetEmailField"));

        QVERIFY(tabUntilFocusIn(m_ui->inputOf(find("resetEmailField")), Qt::NoModifier));
        for (const QChar c : omarEmail) {
            QTest::keyClick(m_ui->window(), c.toLatin1());
        }
        QTest::keyClick(m_ui->window(), Qt::Key_Tab);
        QTRY_VERIFY(focusIn(find("resetSendCodeButton")));
        QTest::keyClick(m_ui->window(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(find("otpCodeField"), 10000);
        m_ui->dismissToast();

        QVERIFY(tabUntilFocusIn(find("appBarBackButton"), Qt::ShiftModifier));
        QTest::keyClick(m_ui->window(), Qt::Key_Space);
        QTRY_VERIFY(find("resetEmailField"));
    }

    void resetWithTheMailedCode() {
        // Signed in once on this device, so the old password is saved for offline use.
        signIn(QStringLiteral("omar.hassan"), oldPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->router()->location(), QStringLiteral("/home"), 10000);
        signOut();

        openFromSignIn();
        QQuickItem* send = find("resetSendCodeButton");
        m_ui->typeInto("resetEmailField", QStringLiteral("omar.tallowmere.test"));
        QVERIFY(!send->isEnabled());
        m_ui->screenshots(QStringLiteral("forgot_password_email"));
        m_ui->typeInto("resetEmailField", QStringLiteral("  ") + omarEmail + QStringLiteral(" "));
        QTRY_VERIFY(send->isEnabled());
        m_ui->key(Qt::Key_Return);
        expectToast(QStringLiteral("We sent a reset code to %1.").arg(omarEmail));

        QTRY_VERIFY(find("otpCodeField"));
        QQuickItem* title = find("authFormTitle");
        QCOMPARE(title->property("text").toString(), QStringLiteral("Enter your code"));
        QVERIFY(!find("otpResendButton"));
        m_ui->screenshots(QStringLiteral("forgot_password_code"));
        // A wrong code keeps the code step.
        const QString code = m_ui->server().lastMailCode(omarEmail);
        m_ui->typeInto("otpCodeField", code == QLatin1String("000000") ? QStringLiteral("000001")
                                                                       : QStringLiteral("000000"));
        m_ui->key(Qt::Key_Return);
        expectToast(QStringLiteral("The verification code is invalid or has expired."));
        // Back, and a new code.
        m_ui->click(find("appBarBackButton"));
        QTRY_VERIFY(find("resetEmailField"));
        QCOMPARE(m_ui->inputOf(find("resetEmailField"))->property("text").toString(), omarEmail);
        m_ui->click(find("resetSendCodeButton"));
        QTRY_VERIFY(find("otpCodeField"));
        m_ui->typeInto("otpCodeField", m_ui->server().lastMailCode(omarEmail));
        m_ui->key(Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(find("resetNewPasswordField"), 10000);
        QQuickItem* reset = find("resetPasswordButton");
        m_ui->typeInto("resetNewPasswordField", QStringLiteral("Fresh@2"));
        m_ui->typeInto("resetConfirmPasswordField", QStringLiteral("Fresh@2"));
        QVERIFY(!reset->isEnabled());
        m_ui->typeInto("resetNewPasswordField", newPassword);
        m_ui->typeInto("resetConfirmPasswordField", QStringLiteral("fresh@2024"));
        QVERIFY(!reset->isEnabled());
        QVERIFY(!find("resetConfirmPasswordField")->property("errorText").toString().isEmpty());
        m_ui->typeInto("resetConfirmPasswordField", newPassword);
        QTRY_VERIFY(reset->isEnabled());
        m_ui->screenshots(QStringLiteral("forgot_password_new"));
        m_ui->click(reset);
        expectToast(QStringLiteral("Your password has been reset. Please sign in."));
        QTRY_COMPARE(m_ui->router()->location(), QStringLiteral("/login?role=student"));

        // The old password is refused online.
        signIn(omarEmail, oldPassword);
        expectToast(QStringLiteral("The email or password is incorrect."));
        // Nor does this device keep it for offline use: with no server, nothing is saved.
        *m_ui->online = false;
        m_ui->router()->go(QStringLiteral("/welcome"));
        m_ui->router()->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY_WITH_TIMEOUT(find("offlineLoginPanel"), 10000);
        *m_ui->online = true;

        // The new password works, and from now on offline too.
        signIn(omarEmail, newPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->router()->location(), QStringLiteral("/home"), 10000);
        signOut();
        *m_ui->online = false;
        signIn(omarEmail, oldPassword);
        expectToast(QStringLiteral("The email or password is incorrect."));
        signIn(omarEmail, newPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_ui->router()->location(), QStringLiteral("/home"), 10000);
        *m_ui->online = true;
        signOut();
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestForgotPasswordViewGui)
#include "tst_forgot_password_view_gui.moc"
