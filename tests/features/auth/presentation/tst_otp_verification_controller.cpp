/*
 * Unit-tests OtpVerificationController without a GUI, driving its countdown through a
 * ManualTimerFactory so that time only moves when advance is called. Each slot builds a fresh
 * controller through make, which also replaces m_timers, so the active intervals it inspects
 * belong to that controller alone. The cases cover code validation, the busy lock, the 30-second
 * resend cooldown, one outstanding resend request at a time, a form without resend, and stopping.
 */
#include "features/auth/presentation/widgets/otp_verification_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestOtpVerificationController : public QObject {
    Q_OBJECT
private:
    // Replaced on every make call.
    std::shared_ptr<ManualTimerFactory> m_timers;

    // The timer factory is installed before any countdown can start. Passing false models a form
    // with no resend operation.
    std::unique_ptr<OtpVerificationController> make(bool hasResend = true) {
        m_timers = std::make_shared<ManualTimerFactory>();
        auto controller = std::make_unique<OtpVerificationController>();
        controller->setTimerFactory(m_timers);
        controller->setHasResend(hasResend);
        return controller;
    }

private Q_SLOTS:
    // Trimming comes before the length check. "  123456 " trims to six characters and is accepted,
    // while six spaces trim to empty and are rejected.
    void submitsOnlyACompleteTrimmedCode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<QString>("sent");

        QTest::newRow("six characters") << "123456" << true << "123456";
        QTest::newRow("spaces around six") << "  123456 " << true << "123456";
        QTest::newRow("five") << "12345" << false << "";
        QTest::newRow("seven") << "1234567" << false << "";
        QTest::newRow("six spaces") << "      " << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void submitsOnlyACompleteTrimmedCode() {
        QFETCH(QString, typed);
        QFETCH(bool, canSubmit);
        QFETCH(QString, sent);

        auto controller = make();
        QSignalSpy submitted(controller.get(), &OtpVerificationController::submitRequested);
        controller->setCode(typed);
        QCOMPARE(controller->canSubmit(), canSubmit);
        controller->submit();
        // submit emits only when canSubmit is true; otherwise it does nothing.
        QCOMPARE(submitted.count(), canSubmit ? 1 : 0);
        if (canSubmit) {
            // The emitted argument is the trimmed code, not the typed text.
            QCOMPARE(submitted.first().first().toString(), sent);
        }
    }

    // Being busy blocks both submitting and resending, even with a valid code.
    void busyFormSubmitsAndResendsNothing() {
        auto controller = make();
        QSignalSpy submitted(controller.get(), &OtpVerificationController::submitRequested);
        QSignalSpy resend(controller.get(), &OtpVerificationController::resendRequested);
        controller->setCode(QStringLiteral("123456"));
        controller->setBusy(true);
        controller->submit();
        QVERIFY(!controller->canResend());
        controller->resend();
        QCOMPARE(submitted.count(), 0);
        QCOMPARE(resend.count(), 0);
    }

    void countdownRunsFrom30To0() {
        auto controller = make();
        controller->startCountdown();
        QCOMPARE(controller->countdown(), 30);
        QVERIFY(!controller->canResend());
        QList<int> seen;
        // 29 one-second ticks take the value from 30 through 29 down to 1.
        for (int i = 0; i < 29; ++i) {
            m_timers->advance(1s);
            seen << controller->countdown();
        }
        QCOMPARE(seen.first(), 29);
        QCOMPARE(seen.last(), 1);
        QVERIFY(!controller->canResend());
        // One second after showing 1 the resend is offered again, and the timer is idle.
        m_timers->advance(1s);
        QCOMPARE(controller->countdown(), 0);
        QVERIFY(controller->canResend());
        // Reaching zero removes the interval.
        QVERIFY(m_timers->activeIntervals().empty());
    }

    void restartingCancelsTheRunningCountdown() {
        auto controller = make();
        controller->startCountdown();
        // Ten seconds of ticks give 30 - 10 = 20.
        m_timers->advance(10s);
        QCOMPARE(controller->countdown(), 20);
        controller->startCountdown();
        QCOMPARE(controller->countdown(), 30);
        // Restarting replaces the running interval rather than adding a second one.
        QCOMPARE(m_timers->activeIntervals().size(), std::size_t(1));
        m_timers->advance(1s);
        QCOMPARE(controller->countdown(), 29);
    }

    void resendAsksOnceAndASentCodeStartsTheCooldown() {
        auto controller = make();
        QSignalSpy resend(controller.get(), &OtpVerificationController::resendRequested);
        controller->resend();
        // Pressing again while the request runs does nothing.
        controller->resend();
        QCOMPARE(resend.count(), 1);
        // While a resend request is pending, canResend stays false.
        QVERIFY(!controller->canResend());

        // A failed resend starts no cooldown, so retrying is allowed at once.
        controller->resendFinished(false);
        QCOMPARE(controller->countdown(), 0);
        QVERIFY(controller->canResend());

        controller->resend();
        controller->resendFinished(true);
        QCOMPARE(resend.count(), 2);
        // A successful resend restarts the full 30-second cooldown.
        QCOMPARE(controller->countdown(), 30);
        QVERIFY(!controller->canResend());
    }

    void withoutAResendOperationThereIsNoResend() {
        auto controller = make(false);
        QSignalSpy resend(controller.get(), &OtpVerificationController::resendRequested);
        QVERIFY(!controller->canResend());
        controller->resend();
        QCOMPARE(resend.count(), 0);
    }

    // The form has gone: no more ticks, and a late answer starts nothing.
    void stoppedFormTicksNoMore() {
        auto controller = make();
        controller->startCountdown();
        controller->stop();
        QVERIFY(m_timers->activeIntervals().empty());
        // After stop, even a successful late answer starts no timer.
        controller->resendFinished(true);
        QVERIFY(m_timers->activeIntervals().empty());
    }
};

QTEST_GUILESS_MAIN(TestOtpVerificationController)
#include "tst_otp_verification_controller.moc"
