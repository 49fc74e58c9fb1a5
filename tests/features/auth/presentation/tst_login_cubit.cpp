/*
 * Tests the sign-in cubit through fakes built by LoginHarness. It covers the device status check
 * run when the cubit is made, online sign-in and its fallback to saved credentials, the code-entry
 * path for an account that still needs verification, storage notices, continuing offline, and a
 * closed or destroyed cubit staying silent. Each test sets the fakes' answers, makes the cubit and
 * waits for its check. Most tests then drive the cubit with runTask and read its state through
 * kind and reason names. The data tables name results with short strings that answer() turns into
 * results.
 */
#include "login_fakes.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Result = ApiResult<UserAccountEntity>;

// Builds the answer a fake gives from a short name used in the tables.
Result answer(const QString& name, const UserAccountEntity& ok) {
    // "ok" succeeds with the given account. The names checked before the map stand for the domain
    // failures that the cubit handles apart from plain failures.
    if (name == "ok") {
        return Result::success(ok);
    }
    if (name == "mismatchTeacher") {
        return Result::failure(AuthRoleMismatchFailure(UserRole::teacher));
    }
    if (name == "missingType") {
        return Result::failure(AuthMissingTypeFailure());
    }
    if (name == "inactive") {
        return Result::failure(AccountNeedsVerificationFailure());
    }
    if (name == "unavailable") {
        return Result::failure(OfflineCredentialsUnavailableFailure());
    }
    if (name == "registeredNeedsSignIn") {
        return Result::failure(RegisteredNeedsSignInFailure());
    }
    // Any other name is a plain failure with the text "rejected" and the named kind. map::at
    // throws on a name not listed, so a typo in a table fails the test instead of passing as some
    // other kind.
    const std::map<QString, FailureKind> kinds{{"network", FailureKind::network},
                                               {"badRequest", FailureKind::badRequest},
                                               {"unauthorized", FailureKind::unauthorized},
                                               {"server", FailureKind::server},
                                               {"unknown", FailureKind::unknown}};
    return Result::failure(Failure(QStringLiteral("rejected"), kinds.at(name)));
}

// Waits for the cubit's device status check that starts with it.
void settle(const LoginCubit& cubit) {
    // Every test waits for this first, so the state changes it checks come after the check's own.
    QTRY_VERIFY(cubit.deviceCheckDone());
}

} // namespace

class TestLoginCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns give the connectivity, whether a session can be restored, whether credentials are
    // saved, the kind expected after the check, and how many restore attempts the check makes.
    void deviceStatusCheck_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("restorable");
        QTest::addColumn<bool>("savedCredentials");
        QTest::addColumn<QString>("expectedKind");
        QTest::addColumn<int>("restoreCalls");

        // Online, the check never restores and stays initial. Offline, it tries one restore and
        // moves to offlineNoSession only when neither a session nor saved credentials exist.
        QTest::newRow("online: nothing to check") << true << false << false << "initial" << 0;
        QTest::newRow("offline, session restored") << false << true << false << "initial" << 1;
        QTest::newRow("offline, credentials saved") << false << false << true << "initial" << 1;
        QTest::newRow("offline, nothing saved")
            << false << false << false << "offlineNoSession" << 1;
    }
    void deviceStatusCheck() {
        QFETCH(bool, online);
        QFETCH(bool, restorable);
        QFETCH(bool, savedCredentials);
        QFETCH(QString, expectedKind);
        QFETCH(int, restoreCalls);

        LoginHarness h;
        h.connectivity->online = online;
        if (restorable) {
            // Giving the fake a restored account is what makes a session restorable in this row.
            h.auth->restored = account(QStringLiteral("1"), UserRole::student);
        }
        h.offline->hasSaved = savedCredentials;
        auto cubit = h.makeCubit();
        settle(*cubit);
        QCOMPARE(cubit->state().kindName(), expectedKind);
        QCOMPARE(h.auth->restoreCalls, restoreCalls);
        // The check only looks; it never signs anyone in.
        QVERIFY(!h.session->hasAccount());
    }

    // onlineAnswer and offlineAnswer name the results of the server and of the saved credentials;
    // an empty name leaves that fake as it is. expectedReason is empty where the kind has no
    // reason. triedOffline says whether the saved credentials were consulted.
    void signIn_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("onlineAnswer");
        QTest::addColumn<QString>("offlineAnswer");
        QTest::addColumn<QString>("expectedKind");
        QTest::addColumn<QString>("expectedReason");
        QTest::addColumn<bool>("triedOffline");

        QTest::newRow("online success") << true << "ok"
                                        << ""
                                        << "success"
                                        << "" << false;
        QTest::newRow("wrong role") << true << "mismatchTeacher"
                                    << ""
                                    << "roleMismatch"
                                    << "" << false;
        QTest::newRow("missing type") << true << "missingType"
                                      << ""
                                      << "error"
                                      << "missingType" << false;
        // A rejected request and an unauthorized one are both read as wrong credentials.
        QTest::newRow("rejected") << true << "badRequest"
                                  << ""
                                  << "error"
                                  << "invalidCredentials" << false;
        QTest::newRow("unauthorized") << true << "unauthorized"
                                      << ""
                                      << "error"
                                      << "invalidCredentials" << false;
        // An unknown failure is worded like a network one, but unlike network it does not fall
        // back to the saved credentials.
        QTest::newRow("unexpected answer") << true << "unknown"
                                           << ""
                                           << "error"
                                           << "signInNetwork" << false;
        // In these rows, only network and server failures online lead to trying the saved
        // credentials; every other online failure ends without them.
        QTest::newRow("unreachable, saved credentials") << true << "network"
                                                        << "ok"
                                                        << "success"
                                                        << "" << true;
        QTest::newRow("server failing, saved credentials") << true << "server"
                                                           << "ok"
                                                           << "success"
                                                           << "" << true;
        // The online failure's text, not "never signed in on this device".
        QTest::newRow("unreachable, nothing saved") << true << "network"
                                                    << "unavailable"
                                                    << "error"
                                                    << "signInNetwork" << true;
        // When the fallback itself fails, its failure decides the outcome: a wrong password
        // offline reads as invalid credentials.
        QTest::newRow("unreachable, wrong password offline") << true << "server"
                                                             << "unauthorized"
                                                             << "error"
                                                             << "invalidCredentials" << true;
        // A role mismatch from the saved credentials ends in the same roleMismatch state as one
        // from the server.
        QTest::newRow("unreachable, other role offline") << true << "network"
                                                         << "mismatchTeacher"
                                                         << "roleMismatch"
                                                         << "" << true;
        // With no connection the server is never called, so loginCalls stays empty, and the saved
        // credentials are tried directly. Nothing saved then gives its own offline reason, unlike
        // the online case above.
        QTest::newRow("no connection, saved credentials") << false << ""
                                                          << "ok"
                                                          << "success"
                                                          << "" << true;
        QTest::newRow("no connection, nothing saved") << false << ""
                                                      << "unavailable"
                                                      << "error"
                                                      << "offlineNoSavedCredentials" << true;
        QTest::newRow("no connection, wrong password") << false << ""
                                                       << "unauthorized"
                                                       << "error"
                                                       << "invalidCredentials" << true;
    }
    void signIn() {
        QFETCH(bool, online);
        QFETCH(QString, onlineAnswer);
        QFETCH(QString, offlineAnswer);
        QFETCH(QString, expectedKind);
        QFETCH(QString, expectedReason);
        QFETCH(bool, triedOffline);

        LoginHarness h;
        // Saved credentials exist in every row, so the offline answer alone decides whether they
        // match.
        h.offline->hasSaved = true;
        const UserAccountEntity mona = account(QStringLiteral("1"), UserRole::student);
        if (!onlineAnswer.isEmpty()) {
            h.auth->loginResult = answer(onlineAnswer, mona);
        }
        if (!offlineAnswer.isEmpty()) {
            h.offline->result = answer(offlineAnswer, mona);
        }
        auto cubit = h.makeCubit();
        settle(*cubit);
        // Set only after the check has finished, so this row's connectivity affects just the
        // sign-in.
        h.connectivity->online = online;
        QSignalSpy changes(cubit.get(), &LoginCubit::stateChanged);

        // The identifier has spaces around it and mixed case on purpose. The checks below show it
        // reaches the server unchanged.
        runTask(cubit->login(UserRole::student, QStringLiteral(" Mona@Tallowmere.test "),
                             QStringLiteral("Mona@12345"), true));

        QCOMPARE(cubit->state().kindName(), expectedKind);
        QCOMPARE(cubit->state().reasonName(), expectedReason);
        QCOMPARE(changes.count(), 2); // loading, then the outcome
        // Offline, the server is never called.
        QCOMPARE(h.auth->loginCalls.size(), std::size_t(online ? 1 : 0));
        QCOMPARE(h.offline->calls.size(), std::size_t(triedOffline ? 1 : 0));
        if (online) {
            // Sent exactly as typed.
            const LoginCall& call = h.auth->loginCalls.front();
            QCOMPARE(call.login, QStringLiteral(" Mona@Tallowmere.test "));
            QCOMPARE(call.password, QStringLiteral("Mona@12345"));
            QVERIFY(call.rememberMe);
            QCOMPARE(call.role, UserRole::student);
        }
        // A success puts the account in both the state and the session. Any other outcome leaves
        // the session empty.
        if (expectedKind == "success") {
            QCOMPARE(cubit->state().account, std::optional(mona));
            QCOMPARE(h.session->currentAccount(), std::optional(mona));
        } else {
            QVERIFY(!h.session->hasAccount());
        }
        if (expectedKind == "roleMismatch") {
            QCOMPARE(cubit->state().actualRoleName(), QStringLiteral("teacher"));
        }
    }

    // The form does not check its fields: empty ones go to the server as they are.
    void emptyFieldsAreSentAsTheyAre() {
        LoginHarness h;
        h.auth->loginResult = answer("badRequest", {});
        auto cubit = h.makeCubit();
        settle(*cubit);
        runTask(cubit->login(UserRole::teacher, QString(), QString(), false));
        QCOMPARE(h.auth->loginCalls.size(), std::size_t(1));
        QCOMPARE(h.auth->loginCalls.front().login, QString());
        QCOMPARE(h.auth->loginCalls.front().password, QString());
        QCOMPARE(h.auth->loginCalls.front().role, UserRole::teacher);
        // The whole state is compared, not just its kind: a badRequest answer to empty fields
        // gives exactly the invalid-credentials error.
        QCOMPARE(cubit->state(), LoginState::error(AuthErrorReason::invalidCredentials));
    }

    // A second failure with the same reason passes through loading, so the screen toasts again.
    void repeatedFailurePublishesAgain() {
        LoginHarness h;
        h.auth->loginResult = answer("unauthorized", {});
        auto cubit = h.makeCubit();
        settle(*cubit);
        // One entry per stateChanged emission, so the list shows every state the cubit passed
        // through.
        QStringList kinds;
        connect(cubit.get(), &LoginCubit::stateChanged, this,
                [&] { kinds << cubit->state().kindName(); });
        runTask(cubit->login(UserRole::student, "a", "b", false));
        runTask(cubit->login(UserRole::student, "a", "b", false));
        QCOMPARE(kinds, QStringList({"loading", "error", "loading", "error"}));
    }

    // An inactive-account failure leads to code entry. The cubit resends the code to the trimmed
    // identifier on its own, then verifies with the sign-in data it kept.
    void inactiveAccountGetsCodeEntryAndVerifies() {
        LoginHarness h;
        h.auth->loginResult = answer("inactive", {});
        const UserAccountEntity karim =
            account(QStringLiteral("9"), UserRole::student, QStringLiteral("Karim"));
        h.auth->verifyResult = Result::success(karim);
        auto cubit = h.makeCubit();
        settle(*cubit);
        QStringList kinds;
        connect(cubit.get(), &LoginCubit::stateChanged, this,
                [&] { kinds << cubit->state().kindName(); });

        runTask(cubit->login(UserRole::student, QStringLiteral("  karim@tallowmere.test "),
                             QStringLiteral("Karim@12345"), false));
        // Loading lasts until the automatic resend has answered.
        QCOMPARE(kinds, QStringList({"loading", "needsVerification"}));
        // The automatic resend goes to the identifier with its surrounding spaces removed.
        QCOMPARE(h.auth->resendEmails, QStringList{"karim@tallowmere.test"});
        QCOMPARE(cubit->state(),
                 LoginState::needsVerification("karim@tallowmere.test", false, true));

        // The code is trimmed before it is sent.
        runTask(cubit->verifyPendingAccount(QStringLiteral(" 123456 ")));
        QCOMPARE(h.auth->verifyCalls.size(), std::size_t(1));
        const auto& [data, code] = h.auth->verifyCalls.front();
        QCOMPARE(code, QStringLiteral("123456"));
        // The verify request carries the role, the trimmed e-mail, and the typed password as both
        // password and confirmation. Every other field stays at its default.
        RegistrationDataEntity expected;
        expected.role = UserRole::student;
        expected.email = QStringLiteral("karim@tallowmere.test");
        expected.password = QStringLiteral("Karim@12345");
        expected.confirmPassword = QStringLiteral("Karim@12345");
        QVERIFY(data == expected);
        // Verifying passes through one more needsVerification state before success.
        QCOMPARE(kinds.mid(2), QStringList({"needsVerification", "success"}));
        QCOMPARE(h.session->currentAccount(), std::optional(karim));
        // Without "Remember me" the verified session is not kept on disk.
        QCOMPARE(h.auth->verifyRemembered, std::vector<bool>{false});
    }

    // A user name cannot receive the code: the answer's e-mail is used when it has one,
    // otherwise the form asks for the address before anything is sent.
    void inactiveAccountSignedInByUserName_data() {
        // An empty value means the server's answer held no e-mail.
        QTest::addColumn<QString>("answerEmail");
        QTest::newRow("answer without e-mail") << "";
        QTest::newRow("answer with e-mail") << "karim@tallowmere.test";
    }
    void inactiveAccountSignedInByUserName() {
        QFETCH(QString, answerEmail);
        LoginHarness h;
        h.auth->loginResult = Result::failure(AccountNeedsVerificationFailure(answerEmail));
        auto cubit = h.makeCubit();
        settle(*cubit);
        // Signed in with a user name that has spaces around it, and with remember-me on.
        runTask(cubit->login(UserRole::student, " karim.new ", "Karim@12345", true));

        if (answerEmail.isEmpty()) {
            QCOMPARE(cubit->state(), LoginState::emailNeededForCode());
            QVERIFY(h.auth->resendEmails.isEmpty());
            // Nothing can be verified or resent until the address is known.
            QCOMPARE(runTask(cubit->resendPendingAccountCode()), false);
            runTask(cubit->verifyPendingAccount("123456"));
            QVERIFY(h.auth->verifyCalls.empty());
            // The user name itself is refused as an address: the call returns false and nothing is
            // sent.
            QCOMPARE(runTask(cubit->submitVerificationEmail("karim.new")), false);
            QVERIFY(h.auth->resendEmails.isEmpty());

            // An address the server does not know: asked again, with the server's words.
            h.auth->resendResult = ApiResult<QString>::failure(
                Failure("We could not find an account with that email.", FailureKind::badRequest));
            // The server's failure text is kept in the emailNeededForCode state, so the form can
            // show it while asking again.
            QCOMPARE(runTask(cubit->submitVerificationEmail(" kareem@tallowmere.test ")), false);
            QCOMPARE(cubit->state(), LoginState::emailNeededForCode(
                                         QString("We could not find an account with that email.")));
            h.auth->resendResult = ApiResult<QString>::success("sent");
            // The address is trimmed before it is sent, and the call returns true once the resend
            // succeeds.
            QCOMPARE(runTask(cubit->submitVerificationEmail(" karim@tallowmere.test ")), true);
        }
        // Both branches meet here: the code went either to the answer's e-mail or to the submitted
        // one.
        QCOMPARE(h.auth->resendEmails.last(), QStringLiteral("karim@tallowmere.test"));
        QCOMPARE(cubit->state(),
                 LoginState::needsVerification("karim@tallowmere.test", false, true));

        runTask(cubit->verifyPendingAccount("123456"));
        QCOMPARE(h.auth->verifyCalls.size(), std::size_t(1));
        QCOMPARE(h.auth->verifyCalls.front().first.email, QStringLiteral("karim@tallowmere.test"));
        // The remember-me choice made at sign-in is carried over to the verify call.
        QCOMPARE(h.auth->verifyRemembered, std::vector<bool>{true});
        QCOMPARE(cubit->state().kindName(), QStringLiteral("success"));
    }

    // Signed in although this device kept less than asked: the success says what is missing.
    void storageProblemsAreToldOnSuccess_data() {
        // Columns say whether the session and the offline credentials were stored, and which
        // notice keys the success must list, in order.
        QTest::addColumn<bool>("sessionSaved");
        QTest::addColumn<bool>("offlineSaved");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("all kept") << true << true << QStringList();
        QTest::newRow("session refused") << false << true << QStringList{"loginSessionNotSaved"};
        QTest::newRow("offline refused") << true << false << QStringList{"loginOfflineNotSaved"};
        // When both are refused, both keys appear, with the session's key first.
        QTest::newRow("both refused")
            << false << false << QStringList{"loginSessionNotSaved", "loginOfflineNotSaved"};
    }
    void storageProblemsAreToldOnSuccess() {
        QFETCH(bool, sessionSaved);
        QFETCH(bool, offlineSaved);
        QFETCH(QStringList, notices);
        LoginHarness h;
        h.auth->storage = SignInStorageStatus{sessionSaved, offlineSaved};
        auto cubit = h.makeCubit();
        settle(*cubit);
        runTask(cubit->login(UserRole::student, "mona", "pw", true));
        QCOMPARE(cubit->state().kindName(), QStringLiteral("success"));
        // noticeKeys lists only what was refused, so when everything is kept the list is empty.
        QCOMPARE(cubit->state().noticeKeys, notices);
        QVERIFY(h.session->hasAccount());
    }

    // A locked or missing keyring ends in an error state with its own text, never in a screen
    // whose buttons do nothing.
    void lockedKeyringEndsInStorageError() {
        LoginHarness h;
        h.connectivity->online = false;
        // The fake's restore fails outright. Offline, the check turns this into the secure storage
        // reason.
        h.auth->restoreFails = true;
        auto cubit = h.makeCubit();
        settle(*cubit);
        QCOMPARE(cubit->state(), LoginState::error(AuthErrorReason::secureStorageUnavailable));

        h.connectivity->online = true;
        // After going back to the form, continuing offline meets the same failure and ends in the
        // same error, with no account signed in.
        cubit->resetToForm();
        runTask(cubit->useOfflineSession());
        QCOMPARE(cubit->state(), LoginState::error(AuthErrorReason::secureStorageUnavailable));
        QVERIFY(!h.session->hasAccount());
    }

    void failedResendKeepsCodeEntryWithItsText_data() {
        // The kind is an int in the table and is cast back to FailureKind when the failure is
        // built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<QString>("expectedReason");

        // Rejected and unauthorized resends show the server's words with no reason. Blank words,
        // time-outs and server errors show the signInNetwork reason with no words.
        QTest::newRow("rejected: the server's words")
            << int(FailureKind::badRequest) << "Too many requests."
            << "Too many requests."
            << "";
        QTest::newRow("unauthorized: the server's words")
            << int(FailureKind::unauthorized) << "Not allowed."
            << "Not allowed."
            << "";
        QTest::newRow("rejected without words") << int(FailureKind::badRequest) << "   "
                                                << ""
                                                << "signInNetwork";
        QTest::newRow("time-out") << int(FailureKind::network) << "timed out"
                                  << ""
                                  << "signInNetwork";
        QTest::newRow("server error") << int(FailureKind::server) << "Internal"
                                      << ""
                                      << "signInNetwork";
    }
    void failedResendKeepsCodeEntryWithItsText() {
        QFETCH(int, kind);
        QFETCH(QString, serverMessage);
        QFETCH(QString, expectedMessage);
        QFETCH(QString, expectedReason);

        LoginHarness h;
        h.auth->loginResult = answer("inactive", {});
        h.auth->resendResult =
            ApiResult<QString>::failure(Failure(serverMessage, static_cast<FailureKind>(kind)));
        auto cubit = h.makeCubit();
        settle(*cubit);
        runTask(cubit->login(UserRole::student, "karim@tallowmere.test", "Karim@12345", false));
        // No code was sent, so no countdown; the toast says why.
        QCOMPARE(cubit->state().kindName(), QStringLiteral("needsVerification"));
        // codeSent is false because no code went out, and isSubmitting is false because the
        // attempt has ended.
        QVERIFY(!cubit->state().codeSent);
        QVERIFY(!cubit->state().isSubmitting);
        QCOMPARE(cubit->state().messageText(), expectedMessage);
        QCOMPARE(cubit->state().reasonName(), expectedReason);

        // The same rule applies to a later resend by hand.
        QCOMPARE(runTask(cubit->resendPendingAccountCode()), false);
        QCOMPARE(cubit->state().messageText(), expectedMessage);
        QCOMPARE(cubit->state().reasonName(), expectedReason);
    }

    // One inactive sign-in, then two verify attempts with different outcomes, then checks that
    // nothing is still pending.
    void verificationFailures() {
        LoginHarness h;
        h.auth->loginResult = answer("inactive", {});
        auto cubit = h.makeCubit();
        settle(*cubit);
        runTask(cubit->login(UserRole::teacher, "karim@x.io", "pw", false));

        // A wrong code keeps the code entry with the server's words.
        h.auth->verifyResult = Result::failure(Failure("Invalid code.", FailureKind::badRequest));
        runTask(cubit->verifyPendingAccount("000000"));
        QCOMPARE(cubit->state(), LoginState::needsVerification("karim@x.io", false, false,
                                                               QString("Invalid code.")));

        // Accepted, but the sign-in after it failed: back to the form, pending forgotten.
        h.auth->verifyResult = answer("registeredNeedsSignIn", {});
        runTask(cubit->verifyPendingAccount("123456"));
        QCOMPARE(cubit->state(), LoginState::error(AuthErrorReason::registeredNeedsSignIn));
        // The spy starts after the error, so its count covers only the two calls that follow.
        QSignalSpy changes(cubit.get(), &LoginCubit::stateChanged);
        // The pending account was forgotten. Resend returns false, and verifying makes no request
        // and no state change, so verifyCalls stays at the two earlier calls.
        QCOMPARE(runTask(cubit->resendPendingAccountCode()), false);
        runTask(cubit->verifyPendingAccount("123456"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(h.auth->verifyCalls.size(), std::size_t(2));
    }

    // With nothing pending there is nothing to resend. After an inactive sign-in, a resend by hand
    // passes through exactly two needsVerification states and returns true.
    void resendByHand() {
        LoginHarness h;
        auto cubit = h.makeCubit();
        settle(*cubit);
        // Nothing pending: nothing to resend.
        QCOMPARE(runTask(cubit->resendPendingAccountCode()), false);
        QVERIFY(h.auth->resendEmails.isEmpty());

        h.auth->loginResult = answer("inactive", {});
        runTask(cubit->login(UserRole::student, " karim@x.io ", "pw", false));
        QList<LoginState> states;
        connect(cubit.get(), &LoginCubit::stateChanged, this, [&] { states << cubit->state(); });
        QCOMPARE(runTask(cubit->resendPendingAccountCode()), true);
        QCOMPARE(states,
                 (QList<LoginState>{LoginState::needsVerification("karim@x.io", true, false),
                                    LoginState::needsVerification("karim@x.io", false, true)}));
        // The first resend came on its own with the sign-in; the second is the one by hand. Both
        // went to the trimmed address.
        QCOMPARE(h.auth->resendEmails, QStringList({"karim@x.io", "karim@x.io"}));

        // "Use a different account" forgets the pending account.
        cubit->resetToForm();
        QCOMPARE(cubit->state(), LoginState::initial());
        // After resetToForm the pending account is gone, so resend returns false again.
        QCOMPARE(runTask(cubit->resendPendingAccountCode()), false);
    }

    // The restored session and saved credentials are set after the device check, so they affect
    // only useOfflineSession.
    void continueOffline_data() {
        QTest::addColumn<bool>("restorable");
        QTest::addColumn<bool>("savedCredentials");
        QTest::addColumn<QString>("expectedKind");

        // A restorable session signs straight in. Saved credentials alone lead to asking for them.
        // Nothing saved gives offlineNoSession.
        QTest::newRow("remembered session") << true << false << "success";
        QTest::newRow("saved credentials") << false << true << "offlineEnterCredentials";
        QTest::newRow("nothing saved") << false << false << "offlineNoSession";
    }
    void continueOffline() {
        QFETCH(bool, restorable);
        QFETCH(bool, savedCredentials);
        QFETCH(QString, expectedKind);

        LoginHarness h;
        auto cubit = h.makeCubit();
        settle(*cubit);
        if (restorable) {
            h.auth->restored = account(QStringLiteral("3"), UserRole::teacher);
        }
        h.offline->hasSaved = savedCredentials;
        runTask(cubit->useOfflineSession());
        QCOMPARE(cubit->state().kindName(), expectedKind);
        // Only a restored session puts an account in the session.
        QCOMPARE(h.session->hasAccount(), restorable);
    }

    // A closed cubit (its screen has gone) publishes nothing, even for work started before.
    void closedCubitPublishesNothingAfterAnAwait() {
        LoginHarness h;
        // The fake's login is held until the gate opens, so the cubit stays in loading until then.
        h.auth->gate = std::make_shared<Gate>();
        auto cubit = h.makeCubit();
        settle(*cubit);
        bool finished = false;
        // The coroutine awaits the login and then sets the flag, so the test knows when the whole
        // call, including the part after the await, has run.
        auto attempt = [](LoginCubit* c, bool* done) -> QCoro::Task<> {
            auto login =
                c->login(UserRole::student, QStringLiteral("mona"), QStringLiteral("pw"), false);
            co_await std::move(login);
            *done = true;
        }(cubit.get(), &finished);
        QCOMPARE(cubit->state(), LoginState::loading());
        QSignalSpy changes(cubit.get(), &LoginCubit::stateChanged);
        // close comes while the login is suspended. After the gate opens the call finishes, but it
        // emits nothing and leaves both the state and the session untouched.
        cubit->close();
        h.auth->gate->open();
        QTRY_VERIFY(finished);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(cubit->state(), LoginState::loading());
        QVERIFY(!h.session->hasAccount());
    }

    // A cubit destroyed while a request is out is not touched when the answer arrives.
    void destroyedCubitIsNotTouched() {
        LoginHarness h;
        h.auth->gate = std::make_shared<Gate>();
        h.auth->loginResult = answer("inactive", {});
        auto cubit = h.makeCubit();
        settle(*cubit);
        // The task is not kept, and the cubit is destroyed while the held login is open. After the
        // gate opens, the inactive answer must lead to no automatic resend and no signed-in
        // session.
        cubit->login(UserRole::student, "karim@x.io", "pw", false);
        cubit.reset();
        h.auth->gate->open();
        // Gives the held request time to finish before the checks.
        QTest::qWait(20);
        QVERIFY(h.auth->resendEmails.isEmpty());
        QVERIFY(!h.session->hasAccount());
    }
};

QTEST_GUILESS_MAIN(TestLoginCubit)
#include "tst_login_cubit.moc"
