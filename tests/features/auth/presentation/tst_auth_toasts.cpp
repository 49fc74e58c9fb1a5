// The words the sign-in, registration and password-reset screens show on entering a state: the
// state chooses (server's words, a reason, a notice, a fallback), the text table words it.
#include "core/theme/texts_model.h"
#include "features/auth/presentation/cubit/login_state.h"
#include "features/auth/presentation/cubit/password_reset_state.h"
#include "features/auth/presentation/cubit/registration_state.h"

#include <QTest>

namespace {

// Builds a registration state in the Error status from a default state. copyWith takes designated
// fields, so any field left out keeps the default's value. The mismatch role defaults to none, so
// most rows pass only a reason and the server's words.
RegistrationState registrationError(std::optional<AuthErrorReason> reason,
                                    std::optional<QString> message,
                                    std::optional<UserRole> mismatch = std::nullopt) {
    return RegistrationState{}.copyWith({.status = RegistrationStatus::Error,
                                         .errorMessage = std::move(message),
                                         .errorReason = reason,
                                         .roleMismatchActual = mismatch});
}

// Builds a password-reset state in the Error status. The server's words and the failure kind are
// each optional, so rows can reach each step of the fallback.
PasswordResetState resetError(std::optional<QString> message, std::optional<FailureKind> kind) {
    return PasswordResetState{}.copyWith(PasswordResetStatus::Error,
                                         {.errorMessage = std::move(message), .errorKind = kind});
}

} // namespace

// Each row pairs the message a state chose with a locale and the exact text expected. The single
// test function checks all the rows against a text table built for that row.
class TestAuthToasts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty expected string stands for no toast at all. The test checks this apart from the
    // rendered text, so a row expecting nothing must really produce an empty message.
    void wordsForEachState_data() {
        QTest::addColumn<UserMessage>("message");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected"); // empty: nothing is shown

        // Shared by every row where the invalid-credentials reason is expected to be worded, so
        // one change to that sentence updates all of them.
        const QString wrongCredentials = QStringLiteral("The email or password is incorrect.");
        QTest::newRow("login error: its reason")
            << LoginState::error(AuthErrorReason::invalidCredentials).errorToast() << "en"
            << wrongCredentials;
        QTest::newRow("login code entry: the server's words first")
            << LoginState::needsVerification(QStringLiteral("a@b.c"), false, false,
                                             QStringLiteral("Code expired"),
                                             AuthErrorReason::invalidCredentials)
                   .errorToast()
            << "en"
            << "Code expired";
        // Words made only of spaces count as no words. The reason's sentence is shown instead of
        // the blank text.
        QTest::newRow("login code entry: blank words give the reason")
            << LoginState::needsVerification(QStringLiteral("a@b.c"), false, false,
                                             QStringLiteral("  "),
                                             AuthErrorReason::invalidCredentials)
                   .errorToast()
            << "en" << wrongCredentials;
        // With no words and no reason there is nothing to toast, so the expected text is empty.
        QTest::newRow("login code entry: nothing to say")
            << LoginState::needsVerification(QStringLiteral("a@b.c"), false, true).errorToast()
            << "en" << QString();
        // The mismatch is given only as the other role. errorToast stays empty because a separate
        // notice covers this case.
        QTest::newRow("login role mismatch: its own notice, no toast")
            << LoginState::roleMismatch(UserRole::teacher).errorToast() << "en" << QString();
        // Two notice keys become one string: each key's sentence, in the order given, joined by a
        // single space.
        QTest::newRow("login success: every notice, in order")
            << LoginState::success(
                   {}, {QStringLiteral("errorNetwork"), QStringLiteral("errorSessionExpired")})
                   .infoToast()
            << "en"
            << "No internet connection. Your session has expired. Please sign in again.";
        QTest::newRow("login success without notices")
            << LoginState::success({}).infoToast() << "en" << QString();
        QTest::newRow("login offline: asks for the saved credentials, in Arabic")
            << LoginState::offlineEnterCredentials().infoToast() << "ar"
            << "سجّل الدخول بالبريد الإلكتروني وكلمة المرور — هيشتغل من غير إنترنت على الجهاز ده.";

        // For registration the reason wins over the server's words, so the "x" text is never
        // shown.
        QTest::newRow("registration: the reason before the server's words")
            << registrationError(AuthErrorReason::registeredNeedsSignIn, QStringLiteral("x"))
                   .errorToast()
            << "en"
            << "Your account is ready. Please sign in with your new email and password.";
        QTest::newRow("registration: the server's words")
            << registrationError(std::nullopt, QStringLiteral("Username taken")).errorToast()
            << "en"
            << "Username taken";
        // A single space counts as no words, so registration's short general sentence is used.
        QTest::newRow("registration: a general sentence when nothing was said")
            << registrationError(std::nullopt, QStringLiteral(" ")).errorToast() << "en"
            << "Something went wrong.";
        // A mismatch role silences the error toast even though the server gave words.
        QTest::newRow("registration: a role mismatch has its own notice")
            << registrationError(std::nullopt, QStringLiteral("x"), UserRole::teacher).errorToast()
            << "en" << QString();
        QTest::newRow("registration: no error while editing")
            << RegistrationState{}.errorToast() << "en" << QString();
        // When both the server's words and a notice reason are set, the words are shown.
        QTest::newRow("registration: the server's notice")
            << RegistrationState{}
                   .copyWith({.notice = QStringLiteral("Sent again"),
                              .noticeReason = RegistrationNotice::otpResent})
                   .successToast()
            << "en"
            << "Sent again";
        // With no words, the notice reason is worded by the table in the chosen locale.
        QTest::newRow("registration: a new code, in Arabic")
            << RegistrationState{}
                   .copyWith({.noticeReason = RegistrationNotice::otpResent})
                   .successToast()
            << "ar"
            << "بعتنالك كود جديد.";

        QTest::newRow("reset: the server's words")
            << resetError(QStringLiteral("Unknown e-mail"), FailureKind::badRequest).errorToast()
            << "en"
            << "Unknown e-mail";
        // With no words, the failure kind picks the sentence: here the network one.
        QTest::newRow("reset: the failure's kind")
            << resetError(std::nullopt, FailureKind::network).errorToast() << "en"
            << "No internet connection.";
        // With neither words nor kind, the reset screen falls back to its own sentence, which is
        // longer than registration's.
        QTest::newRow("reset: an unknown failure")
            << resetError(std::nullopt, std::nullopt).errorToast() << "en"
            << "Something went wrong. Please try again.";
        // The e-mail held in the state is put into the table's sentence for this locale.
        QTest::newRow("reset: the address the code went to, in Arabic")
            << PasswordResetState{}
                   .copyWith(PasswordResetStatus::Editing,
                             {.email = QStringLiteral("mona@tallowmere.test"),
                              .noticeReason = PasswordResetNotice::resetCodeSent})
                   .successToast()
            << "ar"
            << "بعتنا كود تحقق إلى mona@tallowmere.test.";
        QTest::newRow("reset: no error while editing")
            << PasswordResetState{}.errorToast() << "en" << QString();
    }
    // A new TextsModel for every row, so a locale set by an earlier row cannot carry over.
    void wordsForEachState() {
        QFETCH(UserMessage, message);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        TextsModel texts;
        texts.setLocale(locale);
        // Compares emptiness before text, so a row expecting no toast fails if the state produced
        // a message whose rendering merely happens to be empty.
        QCOMPARE(message.isEmpty(), expected.isEmpty());
        QCOMPARE(texts.message(message), expected);
    }
};

QTEST_GUILESS_MAIN(TestAuthToasts)
#include "tst_auth_toasts.moc"
