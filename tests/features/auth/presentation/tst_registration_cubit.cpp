/*
 * Tests the registration cubit over FakeAuthRepository and a real CurrentSessionService, with the
 * cubit built for the teacher role in init. complete() builds data that passes every step. fill()
 * feeds that data in through the same update and select calls the screens use. The tests cover the
 * copy helpers of RegistrationDataEntity, each step's canContinue rule through a data table,
 * submission and how its failures map to error states, and verification that signs the account
 * into the session. They also cover resend and the guards against overlapping requests and against
 * publishing after close. The fake's Gate holds a request until opened, and its call lists show
 * what reached the repository.
 */
#include "features/auth/domain/usecases/register_usecase.h"
#include "features/auth/presentation/cubit/registration_cubit.h"

#include "../app_logger_capture.h"
#include "login_fakes.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Result = ApiResult<UserAccountEntity>;

// Builds a location from an id and a label, leaving the third member empty.
LocationEntity place(qint64 id, const char* label) {
    return {id, QString::fromUtf8(label), {}};
}

// Data that passes every step.
RegistrationDataEntity complete(UserRole role = UserRole::student) {
    // Role is set directly because copyWith leaves role alone, as
    // choosingALevelClearsTheLevelsAfterIt checks.
    RegistrationDataEntity data;
    data.role = role;
    // Positional fields in the order full name, username, e-mail, access code, then the same
    // password twice for password and confirmation, then accepted terms.
    data = data.copyWith(QStringLiteral("Laila Samir"), QStringLiteral("laila.s"),
                         QStringLiteral("laila@x.io"), QStringLiteral("TMB-REG1-0001"),
                         QStringLiteral("Laila@12345"), QStringLiteral("Laila@12345"), true);
    // Levels are set from country down to school because each with* call clears the levels after
    // it. The school's zone id 3 matches the zone chosen just before.
    return data.withCountry(place(1, "Egypt"))
        .withCity(place(2, "Giza"))
        .withZone(place(3, "Dokki"))
        .withSchool(SchoolEntity{4, QStringLiteral("Dokki School"), 3, {}});
}

} // namespace

// The wizard's state holder over a fake repository.
class TestRegistrationCubit : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FakeAuthRepository> m_auth;
    std::shared_ptr<CurrentSessionService> m_session;
    std::unique_ptr<RegistrationCubit> m_cubit;

    // Fills the data the way the screens do.
    void fill(const RegistrationDataEntity& data) {
        // updateStep1 takes the e-mail first, then full name, then username.
        m_cubit->updateStep1(data.email, data.fullName, data.username);
        // Selections follow the cascade order: choosing a level clears the ones after it, so
        // selecting a school before its zone would lose it.
        m_cubit->selectCountry(LocationEntity{*data.countryId, data.countryName, {}});
        m_cubit->selectCity(LocationEntity{*data.cityId, data.cityName, {}});
        m_cubit->selectZone(LocationEntity{*data.zoneId, data.zoneName, {}});
        m_cubit->selectSchool(SchoolEntity{*data.schoolId, data.schoolName, *data.zoneId, {}});
        m_cubit->updateAccessCode(data.accessCode);
        // updateStep4 takes the confirmation first, then the password; the "confirm:" table row
        // depends on this order.
        m_cubit->updateStep4(data.confirmPassword, data.password);
        m_cubit->updateAcceptedTerms(data.acceptedTerms);
    }
    // Reaches the code stage with the fake's default register answer, as a starting point for the
    // verify and resend tests.
    void submitted() {
        fill(complete());
        runTask(m_cubit->submit());
        QCOMPARE(m_cubit->state().stage, RegistrationStage::OtpVerification);
    }

private Q_SLOTS:
    // The cubit gets the teacher role here, so its state keeps teacher even though fill() is given
    // complete()'s student data.
    void init() {
        m_auth = std::make_shared<FakeAuthRepository>();
        m_session = std::make_shared<CurrentSessionService>();
        m_cubit = std::make_unique<RegistrationCubit>(
            std::make_shared<RegisterUseCase>(m_auth),
            std::make_shared<VerifySignupOtpUseCase>(m_auth),
            std::make_shared<ResendSignupOtpUseCase>(m_auth), m_session, UserRole::teacher);
    }

    // withCity keeps the country and the unrelated fields, sets the new city, and clears zone and
    // school with their names. withCountry(nullopt) clears every level. withSchool(nullopt) keeps
    // the zone, since nothing comes after the school.
    void choosingALevelClearsTheLevelsAfterIt() {
        const RegistrationDataEntity data = complete();
        const RegistrationDataEntity newCity = data.withCity(place(9, "Cairo"));
        QCOMPARE(newCity.countryId, data.countryId);
        QCOMPARE(newCity.cityId, std::optional<qint64>(9));
        QCOMPARE(newCity.cityName, QStringLiteral("Cairo"));
        QVERIFY(!newCity.zoneId);
        QCOMPARE(newCity.zoneName, QString());
        QVERIFY(!newCity.schoolId);
        QCOMPARE(newCity.schoolName, QString());
        QCOMPARE(newCity.fullName, data.fullName);

        const RegistrationDataEntity noCountry = data.withCountry(std::nullopt);
        QVERIFY(!noCountry.countryId);
        QVERIFY(!noCountry.cityId);
        QCOMPARE(noCountry.countryName, QString());
        QCOMPARE(data.withSchool(std::nullopt).zoneId, data.zoneId);
        // copyWith leaves role and places alone.
        const RegistrationDataEntity renamed = data.copyWith(QStringLiteral("Mona"));
        QCOMPARE(renamed.role, data.role);
        QCOMPARE(renamed.schoolId, data.schoolId);
        QCOMPARE(renamed.fullName, QStringLiteral("Mona"));
    }

    // Each change is "field:value"; an empty change leaves the complete data as it is. Rows record
    // the rules as they stand. Step 1 accepts an e-mail without an at sign but not a name of
    // spaces. Step 4 rejects seven characters and a confirmation differing only in case, but
    // accepts eight spaces because spaces count toward the length.
    void eachStepHasItsRule_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("canContinue");
        QTest::newRow("1 complete") << 1 << "" << true;
        QTest::newRow("1 name of spaces") << 1 << "name:   " << false;
        QTest::newRow("1 e-mail without at sign") << 1 << "email:laila" << true;
        QTest::newRow("2 complete") << 2 << "" << true;
        QTest::newRow("2 zone cleared") << 2 << "zone:" << false;
        QTest::newRow("3 complete") << 3 << "" << true;
        QTest::newRow("3 spaces only") << 3 << "code:   " << false;
        QTest::newRow("4 complete") << 4 << "" << true;
        QTest::newRow("4 seven characters") << 4 << "password:Laila@1" << false;
        QTest::newRow("4 confirmation case differs") << 4 << "confirm:laila@12345" << false;
        QTest::newRow("4 eight spaces") << 4 << "both:        " << true;
        QTest::newRow("5 accepted") << 5 << "" << true;
        QTest::newRow("5 not accepted") << 5 << "terms:" << false;
    }
    // Steps forward step−1 times over complete data; the QCOMPARE confirms the wanted step was
    // reached before the one change is applied.
    void eachStepHasItsRule() {
        QFETCH(int, step);
        QFETCH(QString, change);
        QFETCH(bool, canContinue);
        fill(complete());
        for (int i = 1; i < step; ++i) {
            m_cubit->nextStep();
        }
        QCOMPARE(m_cubit->state().step, step);
        // The text after the first colon. It is empty for the "zone:" and "terms:" rows, which
        // clear through nullopt and an empty QVariant instead.
        const QString value = change.section(QLatin1Char(':'), 1);
        const RegistrationDataEntity& data = m_cubit->state().data;
        if (change.startsWith("name:")) {
            m_cubit->updateStep1(data.email, value, data.username);
        } else if (change.startsWith("email:")) {
            m_cubit->updateStep1(value, data.fullName, data.username);
        } else if (change.startsWith("zone:")) {
            m_cubit->selectZone(std::nullopt);
        } else if (change.startsWith("code:")) {
            m_cubit->updateAccessCode(value);
        } else if (change.startsWith("password:")) {
            m_cubit->updateStep4(value, value);
        } else if (change.startsWith("confirm:")) {
            m_cubit->updateStep4(value, data.password);
        } else if (change.startsWith("both:")) {
            m_cubit->updateStep4(value, value);
        } else if (change.startsWith("terms:")) {
            m_cubit->updateAcceptedTerms(QVariant());
        }
        QCOMPARE(m_cubit->state().canContinue(), canContinue);
    }

    // A fresh cubit with no data still advances on each nextStep, so nextStep does not gate on
    // canContinue. Going back at 1 stays at 1, and six calls forward stop at 5.
    void stepsStayBetweenOneAndFive() {
        m_cubit->previousStep();
        QCOMPARE(m_cubit->state().step, 1);
        for (int i = 0; i < 6; ++i) {
            m_cubit->nextStep();
        }
        QCOMPARE(m_cubit->state().step, 5);
        m_cubit->previousStep();
        QCOMPARE(m_cubit->state().step, 4);
        // The access code is kept trimmed.
        m_cubit->updateAccessCode(QStringLiteral("  TMB-REG1-0001 "));
        QCOMPARE(m_cubit->state().data.accessCode, QStringLiteral("TMB-REG1-0001"));
        QCOMPARE(m_cubit->state().data.role, UserRole::teacher);
    }

    // Two submits while the gate is closed: status is Submitting and only one register call
    // arrives. After the gate opens, the stage moves to code verification, status returns to
    // Editing and registrationSubmitted is set. A third submit then only shows the code stage and
    // sends nothing.
    void submitSendsOneRequestAndOpensTheCodeStage() {
        fill(complete());
        m_auth->gate = std::make_shared<Gate>();
        // Tasks kept in locals but not awaited; their completion is observed through state with
        // QTRY.
        auto first = m_cubit->submit();
        auto second = m_cubit->submit();
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Submitting);
        m_auth->gate->open();
        QTRY_COMPARE(m_cubit->state().stage, RegistrationStage::OtpVerification);
        QCOMPARE(m_auth->registerCalls.size(), size_t(1));
        QCOMPARE(m_auth->registerCalls[0].accessCode, QStringLiteral("TMB-REG1-0001"));
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Editing);
        QVERIFY(m_cubit->state().registrationSubmitted);

        // Submitting again only shows the code stage.
        runTask(m_cubit->submit());
        QCOMPARE(m_auth->registerCalls.size(), size_t(1));
    }

    // variant indexes the answers list below. message, reason and actualRole are the expected
    // texts of the error message, error reason name and mismatched role.
    void failuresBecomeErrorStates_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("actualRole");
        QTest::newRow("refused with a message") << 0 << "The username has already been taken."
                                                << ""
                                                << "";
        // A blank server message is treated like a network failure and gets the same reason.
        QTest::newRow("refused with a blank message") << 1 << ""
                                                      << "registerNetwork"
                                                      << "";
        QTest::newRow("network") << 2 << ""
                                 << "registerNetwork"
                                 << "";
        QTest::newRow("server") << 3 << ""
                                << "registerNetwork"
                                << "";
        QTest::newRow("other role") << 4 << ""
                                    << ""
                                    << "student";
        QTest::newRow("no type") << 5 << ""
                                 << "missingType"
                                 << "";
        QTest::newRow("verified, not signed in") << 6 << ""
                                                 << "registeredNeedsSignIn"
                                                 << "";
    }
    // Each answer ends in Error on the form stage with exactly one log line. That line contains
    // the "submit() failed: " prefix and never the password.
    void failuresBecomeErrorStates() {
        QFETCH(int, variant);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QFETCH(QString, actualRole);
        const std::vector<Result> answers{
            Result::failure(Failure(QStringLiteral("The username has already been taken."),
                                    FailureKind::badRequest, 422)),
            Result::failure(Failure(QStringLiteral("  "), FailureKind::badRequest, 422)),
            Result::failure(Failure(QStringLiteral("timed out"), FailureKind::network)),
            Result::failure(Failure(QStringLiteral("boom"), FailureKind::server, 500)),
            Result::failure(AuthRoleMismatchFailure(UserRole::student)),
            Result::failure(AuthMissingTypeFailure()),
            Result::failure(RegisteredNeedsSignInFailure()),
        };
        // Collects log output for this test only.
        LogCapture log;
        m_auth->registerResult = answers[variant];
        fill(complete());
        runTask(m_cubit->submit());
        const RegistrationState& state = m_cubit->state();
        QCOMPARE(state.status, RegistrationStatus::Error);
        QCOMPARE(state.stage, RegistrationStage::Form);
        QCOMPARE(state.errorMessageText(), message);
        QCOMPARE(state.errorReasonName(), reason);
        QCOMPARE(state.roleMismatchActualName(), actualRole);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines[0].contains(QStringLiteral("submit() failed: ")));
        QVERIFY(!log.lines[0].contains(QStringLiteral("Laila@12345")));

        // The next change clears the error.
        m_cubit->nextStep();
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Editing);
        QVERIFY(!m_cubit->state().errorReason);
        QVERIFY(!m_cubit->state().roleMismatchActual);
    }

    // The code arrives padded and is sent trimmed. The verify call carries the registration data
    // with its e-mail. Success sets the account in state and in the shared session.
    void acceptedCodeSignsIn() {
        submitted();
        const UserAccountEntity teacher = account(QStringLiteral("7"), UserRole::teacher);
        m_auth->verifyResult = Result::success(teacher);
        runTask(m_cubit->verifyOtp(QStringLiteral(" 012345 ")));
        QCOMPARE(m_auth->verifyCalls.size(), size_t(1));
        // Each recorded verify call is a pair of the registration data and the code.
        QCOMPARE(m_auth->verifyCalls[0].second, QStringLiteral("012345"));
        QCOMPARE(m_auth->verifyCalls[0].first.email, QStringLiteral("laila@x.io"));
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Success);
        QCOMPARE(m_cubit->state().account, std::optional(teacher));
        QCOMPARE(m_session->currentAccount(), std::optional(teacher));
    }

    // A refused code keeps the code stage with the server's message and leaves the session empty.
    void wrongCodeKeepsTheCodeStage() {
        submitted();
        m_auth->verifyResult = Result::failure(
            Failure(QStringLiteral("The code is invalid."), FailureKind::badRequest));
        runTask(m_cubit->verifyOtp(QStringLiteral("111111")));
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Error);
        QCOMPARE(m_cubit->state().stage, RegistrationStage::OtpVerification);
        QCOMPARE(m_cubit->state().errorMessageText(), QStringLiteral("The code is invalid."));
        QVERIFY(!m_session->currentAccount());
    }

    // resendOtp returns whether it succeeded. A server message goes to noticeText with otpResent
    // false. An empty message sets otpResent instead. A failure returns false, sets Error and
    // clears otpResent. resendEmails has one entry per call that reached the repository.
    void resendGivesTheServersWordsOrTheStandardNotice() {
        submitted();
        m_auth->resendResult = ApiResult<QString>::success(QStringLiteral("Sent again."));
        QVERIFY(runTask(m_cubit->resendOtp()));
        QCOMPARE(m_cubit->state().noticeText(), QStringLiteral("Sent again."));
        QVERIFY(!m_cubit->state().otpResent());

        m_auth->resendResult = ApiResult<QString>::success(QString());
        QVERIFY(runTask(m_cubit->resendOtp()));
        QCOMPARE(m_cubit->state().noticeText(), QString());
        QVERIFY(m_cubit->state().otpResent());
        QCOMPARE(m_auth->resendEmails, (QStringList{"laila@x.io", "laila@x.io"}));

        m_auth->resendResult = ApiResult<QString>::failure(
            Failure(QStringLiteral("Already verified."), FailureKind::badRequest));
        QVERIFY(!runTask(m_cubit->resendOtp()));
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Error);
        QVERIFY(!m_cubit->state().otpResent());
    }

    // submitted() runs before the gate is set, so the register call passes. The gated resend makes
    // status Submitting. The verify and the second resend are then refused without reaching the
    // repository: no verify call, one resend e-mail. Opening the gate lets status return to
    // Editing.
    void nothingStartsWhileARequestRuns() {
        submitted();
        m_auth->gate = std::make_shared<Gate>();
        auto resend = m_cubit->resendOtp();
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Submitting);
        runTask(m_cubit->verifyOtp(QStringLiteral("123456")));
        QVERIFY(!runTask(m_cubit->resendOtp()));
        QVERIFY(m_auth->verifyCalls.empty());
        QCOMPARE(m_auth->resendEmails.size(), 1);
        m_auth->gate->open();
        QTRY_COMPARE(m_cubit->state().status, RegistrationStatus::Editing);
    }

    // The spy starts after submit, so the change to Submitting is not counted. After close, the
    // released answer publishes nothing and status stays Submitting.
    void nothingIsPublishedAfterClose() {
        fill(complete());
        m_auth->gate = std::make_shared<Gate>();
        auto submit = m_cubit->submit();
        QSignalSpy changes(m_cubit.get(), &RegistrationCubit::stateChanged);
        m_cubit->close();
        m_auth->gate->open();
        QTest::qWait(20);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(m_cubit->state().status, RegistrationStatus::Submitting);
    }
};

QTEST_GUILESS_MAIN(TestRegistrationCubit)
#include "tst_registration_cubit.moc"
