/*
 * Drives the repository's registerAccount through the FakeAuthRig fake server and checks four
 * outcomes: the exact JSON body sent to the register path, which fields are left out and named in
 * a warning, a refused role in the answer, and how server failures and thrown exceptions come back
 * and are logged. Every slot starts from init(), and each wraps its call in a LogCapture so the
 * logged lines can be compared word for word. One helper builds a complete teacher registration,
 * and userAnswer builds the server's success answer with or without a user type.
 */
#include "features/auth/domain/failures/auth_failures.h"

#include "app_logger_capture.h"
#include "fake_auth_rig.h"
#include "support/test_support.h"

#include <QTest>

namespace {
// Builds a full teacher registration whose name and username carry a leading or trailing space and
// whose confirmation differs from the password, so the body test can show that texts are sent
// exactly as typed.
RegistrationDataEntity laila() {
    RegistrationDataEntity data;
    data.role = UserRole::teacher;
    // The body test reads these texts back as name, username, email, code, password and
    // confirmation. The role is set beforehand and survives the copy, since the body sends
    // "teacher".
    data = data.copyWith(QStringLiteral(" Laila Samir"), QStringLiteral("laila.s "),
                         QStringLiteral("laila@x.io"), QStringLiteral("TMB-REG1-0001"),
                         QStringLiteral("Laila@12345"), QStringLiteral("Laila@12345x"), true);
    // Each place carries an id from 1 to 4 that must go out as a number under country_id, city_id,
    // region_id and school_id. The zone's id is sent as region_id.
    return data.withCountry(LocationEntity{1, QStringLiteral("Egypt"), {}})
        .withCity(LocationEntity{2, QStringLiteral("Giza"), {}})
        .withZone(LocationEntity{3, QStringLiteral("Dokki"), {}})
        .withSchool(SchoolEntity{4, QStringLiteral("Dokki School"), 3, {}});
}

// The user sits under data in this answer. A null type leaves the user with no "type" key, which
// the warning test uses to show that such an answer still passes.
Json userAnswer(const char* type) {
    Json body = Json::parse(R"({"status": true, "data": {"user": {"id": 31, "name": "Laila",
        "username": "laila.s", "email": "laila@x.io"}}})");
    if (type) {
        body["data"]["user"]["type"] = type;
    }
    return body;
}
} // namespace

// Creating an account: the request body, the role check and what is logged, with the server
// faked.
class TestRegistrationRepository : public QObject, protected FakeAuthRig {
    Q_OBJECT
private Q_SLOTS:
    // setUpAuthRig gives each slot a fresh rig, so requests, sessions and stored secrets never
    // carry over from one slot to the next.
    void init() { setUpAuthRig(); }

    void fullBodyInTheServersOrder() {
        LogCapture log;
        m_api->answerWith(userAnswer("teacher"));
        const auto result = runTask(m_repository->registerAccount(laila()));
        QVERIFY(result.isSuccess());
        // The numeric id 31 in the answer comes back as the text "31".
        QCOMPARE(result.data().id, QStringLiteral("31"));
        QCOMPARE(m_api->requests.size(), 1);
        QCOMPARE(m_api->requests[0].path, QStringLiteral("/api/auth/register"));
        // Texts as typed, the confirmation as typed, ids as numbers.
        QCOMPARE(QString::fromStdString(m_api->requests[0].body->dump()),
                 QStringLiteral(R"({"name":" Laila Samir","email":"laila@x.io",)"
                                R"("username":"laila.s ","password":"Laila@12345",)"
                                R"("password_confirmation":"Laila@12345x","type":"teacher",)"
                                R"("country_id":1,"city_id":2,"region_id":3,"school_id":4,)"
                                R"("code":"TMB-REG1-0001"})"));
        // A fully filled body logs nothing, unlike the warning in the next slot.
        QVERIFY(log.lines.isEmpty());
        // Nothing is stored before the code is verified.
        QVERIFY(!m_local->hasSession());
        QVERIFY(m_secretStore->values.isEmpty());
    }

    void leftOutFieldsAreNamedInAWarning() {
        LogCapture log;
        m_api->answerWith(userAnswer(nullptr));
        // Only the city is cleared here, yet the warning below also names region_id and school_id,
        // so clearing the city takes the zone and school out of the body too. A code made only of
        // spaces counts as missing.
        RegistrationDataEntity data = laila().withCity(std::nullopt);
        data.accessCode = QStringLiteral("   ");
        // An answer without a type passes.
        QVERIFY(runTask(m_repository->registerAccount(data)).isSuccess());
        const Json& body = *m_api->requests[0].body;
        QVERIFY(body.contains("country_id"));
        QVERIFY(!body.contains("city_id"));
        QVERIFY(!body.contains("code"));
        // The warning lists the left-out keys in the body's own order, as a single line tagged
        // AUTH/register.
        QCOMPARE(log.lines, QStringList{QStringLiteral(
                                "WARN [AUTH/register] register body is missing fields the backend "
                                "may require: [city_id, region_id, school_id, code]")});
    }

    void theOtherRoleIsRefused() {
        LogCapture log;
        m_api->answerWith(userAnswer("student"));
        const auto result = runTask(m_repository->registerAccount(laila()));
        // failureAs gives null when the failure is of another type, so this check fixes the
        // failure's type.
        QVERIFY(result.failureAs<AuthRoleMismatchFailure>());
        QCOMPARE(result.failureAs<AuthRoleMismatchFailure>()->actualRole(), UserRole::student);
        // Exactly one line is logged, and it names the failure type that the type validation
        // rejected.
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines[0].contains(
            QStringLiteral("register() rejected by type validation: AuthRoleMismatchFailure")));
    }

    void failuresAreReturnedAndLogged() {
        LogCapture log;
        // The fake server fails with this Failure, and the repository must hand it back unchanged,
        // with its kind and status 422.
        m_api->failWith(Failure(QStringLiteral("The username has already been taken."),
                                FailureKind::badRequest, 422));
        const auto refused = runTask(m_repository->registerAccount(laila()));
        QCOMPARE(refused.failure(), Failure(QStringLiteral("The username has already been taken."),
                                            FailureKind::badRequest, 422));
        // A known failure is logged as a warning with its kind, status and quoted message.
        QCOMPARE(log.lines, QStringList{QStringLiteral(
                                "WARN [AUTH/repo] register() Failure: kind=badRequest status=422 "
                                "message=\"The username has already been taken.\"")});

        // Clearing the lines makes the second case count only its own log output.
        log.lines.clear();
        // A handler that throws a std::runtime_error shows that an unexpected exception becomes a
        // generic Failure of kind unknown instead of escaping the task.
        m_api->handler = [](const FakeApiConsumer::Request&) -> Json {
            throw std::runtime_error("socket exploded");
        };
        const auto broken = runTask(m_repository->registerAccount(laila()));
        QCOMPARE(broken.failure(),
                 Failure(QStringLiteral("Could not complete registration. Please try again."),
                         FailureKind::unknown));
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines[0].startsWith(
            QStringLiteral("ERROR [AUTH/repo] register() unexpected error")));
        // The password must not appear anywhere in the logged text, not even in the error line.
        QVERIFY(!log.lines.join(QString()).contains(QStringLiteral("Laila@12345")));
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The .moc include supplies the
// meta-object code for the class defined in this file.
QTEST_GUILESS_MAIN(TestRegistrationRepository)
#include "tst_registration_repository.moc"
