/*
 * Tests the password-reset cubit against an in-memory repository that logs each call as a line of
 * text and can hold its answer until released. Each test gets a fresh repository and cubit from
 * init, and the three use cases all share that one repository. The awaitable steps are driven to
 * completion with runTask. The fire-and-forget sendCode, back and close are checked while the fake
 * holds, and release lets the waiting coroutine resume. The call log shows which requests reached
 * the repository and with which trimmed arguments.
 */
#include "features/auth/domain/repositories/password_reset_repository.h"
#include "features/auth/domain/usecases/password_reset_usecases.h"
#include "features/auth/presentation/cubit/password_reset_cubit.h"

#include "support/test_support.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

namespace {

using Answer = ApiResult<QString>;

// Records each request; while `holding`, answers only when released.
class FakeResetRepository : public QObject, public PasswordResetRepository {
    Q_OBJECT
public:
    // One entry per repository call, in the order made: the call name followed by its arguments
    // separated by spaces, so tests can compare the whole list at once.
    QStringList calls;
    // Empty means every call succeeds with an empty message. Once set, the value applies to every
    // later call until a test resets it.
    std::optional<Answer> answer;
    // Read when a call starts. True makes that call wait for the next released signal before it
    // answers.
    bool holding = false;

    QCoro::Task<Answer> requestReset(QString email) override {
        return answerFor(QStringLiteral("request ") + email);
    }
    QCoro::Task<Answer> verifyOtp(QString email, QString code) override {
        return answerFor(QStringLiteral("verify %1 %2").arg(email, code));
    }
    // The log writes email, password, confirmation, which is not the parameter order, so expected
    // lines read "set <email> <password> <confirmation>".
    QCoro::Task<Answer> setNewPassword(QString confirmation, QString email,
                                       QString password) override {
        return answerFor(QStringLiteral("set %1 %2 %3").arg(email, password, confirmation));
    }

Q_SIGNALS:
    void released();

private:
    // The call is logged before any waiting, so a held request already shows in calls; the
    // concurrency test relies on this.
    QCoro::Task<Answer> answerFor(QString call) {
        calls << call;
        if (holding) {
            co_await qCoro(this, &FakeResetRepository::released);
        }
        // The answer is read after resuming, so a test may change it while a call is held.
        co_return answer.value_or(Answer::success(QString()));
    }
};

} // namespace

class TestPasswordResetCubit : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FakeResetRepository> m_repository;
    std::unique_ptr<PasswordResetCubit> m_cubit;

    // Clears holding before emitting, so requests started after the release answer at once. The
    // events are then processed so work queued by the resumed coroutine can run before the test
    // checks state.
    void release() {
        m_repository->holding = false;
        Q_EMIT m_repository->released();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // Runs before every test; aClosedScreenHearsNothingMore also calls it directly to start over
    // in mid-test.
    void init() {
        m_repository = std::make_shared<FakeResetRepository>();
        m_cubit = std::make_unique<PasswordResetCubit>(
            std::make_shared<RequestPasswordResetUseCase>(m_repository),
            std::make_shared<VerifyPasswordResetOtpUseCase>(m_repository),
            std::make_shared<SetNewPasswordUseCase>(m_repository));
    }

    // The e-mail arrives padded and is stored trimmed. Each later call is logged with the stored
    // address, and the code keeps its leading zero and loses its trailing space.
    void walksTheThreeSteps() {
        runTask(m_cubit->requestReset(QStringLiteral("  laila@x.io ")));
        QCOMPARE(m_cubit->state().step, PasswordResetStep::Otp);
        QCOMPARE(m_cubit->state().email, QStringLiteral("laila@x.io"));
        // The server said nothing itself: the screen shows its own "code sent" text.
        QVERIFY(m_cubit->state().resetCodeSent());

        // A code is text: its leading zero is kept.
        runTask(m_cubit->verifyOtp(QStringLiteral("012345 ")));
        QCOMPARE(m_cubit->state().step, PasswordResetStep::NewPassword);
        QCOMPARE(m_cubit->state().status, PasswordResetStatus::Editing);

        runTask(m_cubit->setNewPassword(QStringLiteral("New@12345"), QStringLiteral("New@12345")));
        QCOMPARE(m_cubit->state().status, PasswordResetStatus::Completed);
        QCOMPARE(m_repository->calls,
                 (QStringList{QStringLiteral("request laila@x.io"),
                              QStringLiteral("verify laila@x.io 012345"),
                              QStringLiteral("set laila@x.io New@12345 New@12345")}));
    }

    // A server message and the screen's own "code sent" text are alternatives: with a non-empty
    // message, noticeText carries it and resetCodeSent is false.
    void theServersNoticeIsShown() {
        m_repository->answer = Answer::success(QStringLiteral("Check your inbox."));
        runTask(m_cubit->requestReset(QStringLiteral("laila@x.io")));
        QCOMPARE(m_cubit->state().noticeText(), QStringLiteral("Check your inbox."));
        QVERIFY(!m_cubit->state().resetCodeSent());
    }

    void aFailureStaysOnItsStepWithTheServersMessage() {
        runTask(m_cubit->requestReset(QStringLiteral("laila@x.io")));
        // Set after the request, so only the verify call fails.
        m_repository->answer = Answer::failure(Failure(
            QStringLiteral("The verification code is invalid."), FailureKind::badRequest, 422));
        runTask(m_cubit->verifyOtp(QStringLiteral("000000")));
        QCOMPARE(m_cubit->state().step, PasswordResetStep::Otp);
        QCOMPARE(m_cubit->state().status, PasswordResetStatus::Error);
        QCOMPARE(m_cubit->state().errorMessageText(),
                 QStringLiteral("The verification code is invalid."));
        QCOMPARE(m_cubit->state().errorKind, std::optional(FailureKind::badRequest));

        // The next attempt clears the error.
        m_repository->answer.reset();
        runTask(m_cubit->verifyOtp(QStringLiteral("111111")));
        QCOMPARE(m_cubit->state().step, PasswordResetStep::NewPassword);
        QVERIFY(!m_cubit->state().errorMessage);
    }

    // While the request is held, a second sendCode and back are both ignored: one logged call,
    // status still Submitting. QTRY polls until the released answer moves the step to Otp. Later,
    // back from NewPassword returns to Otp and back from Otp returns to Email.
    void oneRequestAtATimeAndBackWaitsForIt() {
        m_repository->holding = true;
        m_cubit->sendCode(QStringLiteral("laila@x.io"));
        QCOMPARE(m_cubit->state().status, PasswordResetStatus::Submitting);
        m_cubit->sendCode(QStringLiteral("other@x.io"));
        m_cubit->back();
        QCOMPARE(m_repository->calls, QStringList{QStringLiteral("request laila@x.io")});
        QCOMPARE(m_cubit->state().status, PasswordResetStatus::Submitting);
        release();
        QTRY_COMPARE(m_cubit->state().step, PasswordResetStep::Otp);

        runTask(m_cubit->verifyOtp(QStringLiteral("123456")));
        m_cubit->back();
        QCOMPARE(m_cubit->state().step, PasswordResetStep::Otp);
        m_cubit->back();
        QCOMPARE(m_cubit->state().step, PasswordResetStep::Email);
    }

    // The spy counts one change, the move to Submitting. After close, the released answer
    // publishes nothing and the step stays Email.
    void aClosedScreenHearsNothingMore() {
        QSignalSpy changes(m_cubit.get(), &PasswordResetCubit::stateChanged);
        m_repository->holding = true;
        m_cubit->sendCode(QStringLiteral("laila@x.io"));
        QCOMPARE(changes.count(), 1);
        m_cubit->close();
        release();
        QTest::qWait(20);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_cubit->state().step, PasswordResetStep::Email);

        // Destroyed while its request is on its way: the answer lands on nothing.
        init();
        m_repository->holding = true;
        m_cubit->sendCode(QStringLiteral("laila@x.io"));
        m_cubit.reset();
        release();
        QTest::qWait(20);
    }
};

QTEST_GUILESS_MAIN(TestPasswordResetCubit)
#include "tst_password_reset_cubit.moc"
