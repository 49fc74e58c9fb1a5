/*
 * Tests the repository's verifySignupOtp and resendSignupOtp against a scripted fake server.
 * verifySignupOtp first posts the code to the verify path and, only once it is accepted, signs in
 * with the registration's e-mail and password. answer() routes each request to one of two lambdas
 * by its path, so each step can succeed or fail on its own. The slots check what is stored after a
 * full success, that a refused code stops before the sign-in, that a failed or tokenless sign-in
 * becomes RegisteredNeedsSignInFailure, and that a sign-in of the other role leaves no session.
 */
#include "features/auth/domain/failures/auth_failures.h"

#include "fake_auth_rig.h"
#include "support/test_support.h"

#include <QTest>

namespace {
// The answer has an empty school and no city or region, so the place names in the result must come
// from the registration. The type defaults to student and can be swapped for the role test.
Json studentAnswer(const char* type = "student") {
    Json body = Json::parse("{\"token\": \"tok-k\", \"user\": {\"id\": 9, \"name\": \"Karim\", "
                            "\"username\": \"karim.new\", \"email\": \"karim@x.io\", "
                            "\"school\": \"\"}}");
    body["user"]["type"] = type;
    return body;
}

// Holds only the fields the two steps use. The school name is padded with spaces and the zone is
// only spaces, to show trimming and that a blank name gives no region.
RegistrationDataEntity karim() {
    RegistrationDataEntity data;
    data.role = UserRole::student;
    data.email = QStringLiteral("karim@x.io");
    data.password = QStringLiteral("Karim@12345");
    data.confirmPassword = data.password;
    data.schoolName = QStringLiteral(" Nile School ");
    data.cityName = QStringLiteral("Cairo");
    data.zoneName = QStringLiteral("  ");
    return data;
}
} // namespace

// Activating an account with its e-mailed code, and asking for a new code.
class TestSignupVerification : public QObject, protected FakeAuthRig {
    Q_OBJECT

    // The code step answers `verify`, the sign-in after it answers `login`.
    void answer(std::function<Json()> verify, std::function<Json()> login) {
        // verify and login are copied into the handler, so it stays valid after answer() returns.
        // Every path other than verifyPath gets the sign-in answer.
        m_api->handler = [verify, login](const FakeApiConsumer::Request& request) {
            return request.path == AuthRemoteDatasource::verifyPath ? verify() : login();
        };
    }

private Q_SLOTS:
    void init() { setUpAuthRig(); }

    void acceptedCodeSignsInAndRemembers() {
        answer([] { return Json::parse("{\"message\": \"Verified\"}"); },
               [] { return studentAnswer(); });
        const auto result = runTask(m_repository->verifySignupOtp(karim(), "123456", true));
        QVERIFY(result.isSuccess());
        // The numeric id 9 comes back as text.
        QCOMPARE(result.data().id, QStringLiteral("9"));
        // Place names the server left out come from the wizard's choices, trimmed.
        QCOMPARE(result.data().school, QStringLiteral("Nile School"));
        QCOMPARE(result.data().city, std::optional<QString>("Cairo"));
        // A zone made only of spaces gives no region, not an empty string.
        QCOMPARE(result.data().region, std::optional<QString>());

        QCOMPARE(m_api->requests.size(), 2);
        // The verify body holds only otp and email, in that key order.
        QCOMPARE(QString::fromStdString(m_api->requests[0].body->dump()),
                 QStringLiteral("{\"otp\":\"123456\",\"email\":\"karim@x.io\"}"));
        // The sign-in sends the e-mail as login and the registration's role as type.
        QCOMPARE(QString::fromStdString(m_api->requests[1].body->dump()),
                 QStringLiteral("{\"login\":\"karim@x.io\",\"password\":\"Karim@12345\","
                                "\"type\":\"student\"}"));
        // Always persisted, and usable offline afterwards.
        QCOMPARE(m_local->token(), std::optional<QString>("tok-k"));
        QVERIFY(m_secretStore->values.contains(SecureTokenStorage::tokenKey));
        // The remembered credentials are found by the username written in capitals, so the lookup
        // ignores case.
        QVERIFY(runTask(m_credentials->findByIdentifier(QStringLiteral("KARIM.NEW"))).has_value());
    }

    void rejectedCodeIsReturnedAsItIs() {
        // A Failure thrown by the verify step is returned unchanged, with its message, kind and
        // status.
        answer([]() -> Json { throw Failure("Invalid code.", FailureKind::badRequest, 422); },
               [] { return studentAnswer(); });
        const auto result = runTask(m_repository->verifySignupOtp(karim(), "000000", true));
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure(), Failure("Invalid code.", FailureKind::badRequest, 422));
        // Only the verify request went out; the sign-in never ran.
        QCOMPARE(m_api->requests.size(), 1);
        QVERIFY(!m_local->hasSession());
    }

    // Two ways the sign-in can fail after an accepted code: variant 0 throws a server error, and
    // variant 1 answers a user with no token.
    void failedSignInAfterAcceptedCode_data() {
        QTest::addColumn<int>("variant");
        QTest::newRow("server error") << 0;
        QTest::newRow("no token") << 1;
    }
    void failedSignInAfterAcceptedCode() {
        QFETCH(int, variant);
        // The verify step answers an empty object, which counts as an accepted code.
        answer([] { return Json::object(); },
               [variant]() -> Json {
                   if (variant == 0) {
                       throw Failure("boom", FailureKind::server, 500);
                   }
                   return Json::parse("{\"user\": {\"email\": \"karim@x.io\"}}");
               });
        const auto result = runTask(m_repository->verifySignupOtp(karim(), "123456", true));
        // Either way the result is RegisteredNeedsSignInFailure, and neither the session nor the
        // secret store holds a token.
        QVERIFY(result.failureAs<RegisteredNeedsSignInFailure>());
        QVERIFY(!m_local->hasSession());
        QVERIFY(!m_secretStore->values.contains(SecureTokenStorage::tokenKey));
    }

    void otherRoleAfterAcceptedCodeLeavesNoSession() {
        // The sign-in answers a teacher while the registration is a student's.
        answer([] { return Json::object(); }, [] { return studentAnswer("teacher"); });
        const auto result = runTask(m_repository->verifySignupOtp(karim(), "123456", true));
        const auto* mismatch = result.failureAs<AuthRoleMismatchFailure>();
        QVERIFY(mismatch);
        // The mismatch reports the role the server gave.
        QCOMPARE(mismatch->actualRole(), UserRole::teacher);
        QVERIFY(!m_local->hasSession());
    }

    void resendGivesTheServersMessageOrItsFailure() {
        // The message text of a success answer becomes the result's data.
        m_api->answerWith(Json::parse("{\"message\": \"Code sent\"}"));
        const auto sent = runTask(m_repository->resendSignupOtp("karim@x.io"));
        QVERIFY(sent.isSuccess());
        QCOMPARE(sent.data(), QStringLiteral("Code sent"));
        QCOMPARE(m_api->requests.first().path, AuthRemoteDatasource::resendCodePath);

        // A 429 failure from the resend request is returned with its message intact.
        m_api->failWith(Failure("Too many requests.", FailureKind::badRequest, 429));
        const auto refused = runTask(m_repository->resendSignupOtp("karim@x.io"));
        QCOMPARE(refused.failure().message(), QStringLiteral("Too many requests."));
    }
};

QTEST_GUILESS_MAIN(TestSignupVerification)
#include "tst_signup_verification.moc"
