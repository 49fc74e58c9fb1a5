/*
 * Gates code submission on length and runs the resend cooldown: resend() marks a request in flight
 * until resendFinished(), and a sent code starts a countdown that a single-shot timer lowers by
 * one each second until it reaches zero or stop() is called.
 */
#include "otp_verification_controller.h"

OtpVerificationController::OtpVerificationController(QObject* parent)
    : QObject(parent)
    , m_timers(TimerFactory::system()) {}

OtpVerificationController::~OtpVerificationController() = default;

void OtpVerificationController::setTimerFactory(std::shared_ptr<TimerFactory> timers) {
    // The running timer came from the old factory, so it is stopped and dropped; the next
    // countdown makes one from the new factory.
    if (m_timer) {
        m_timer->stop();
        m_timer.reset();
    }
    m_timers = std::move(timers);
}

void OtpVerificationController::setCode(const QString& code) {
    if (code != m_code) {
        m_code = code;
        Q_EMIT changed();
    }
}

void OtpVerificationController::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT changed();
    }
}

void OtpVerificationController::setHasResend(bool hasResend) {
    if (hasResend != m_hasResend) {
        m_hasResend = hasResend;
        Q_EMIT changed();
    }
}

void OtpVerificationController::setCodeLength(int length) {
    if (length != m_codeLength) {
        m_codeLength = length;
        Q_EMIT changed();
    }
}

bool OtpVerificationController::canSubmit() const {
    return m_code.trimmed().size() == m_codeLength;
}

bool OtpVerificationController::canResend() const {
    return m_hasResend && m_countdown == 0 && !m_busy && !m_resendInFlight;
}

void OtpVerificationController::submit() {
    if (m_busy || !canSubmit()) {
        return;
    }
    Q_EMIT submitRequested(m_code.trimmed());
}

void OtpVerificationController::resend() {
    if (!canResend()) {
        return;
    }
    // Until resendFinished arrives canResend stays false, so a second tap sends no second request.
    m_resendInFlight = true;
    Q_EMIT changed();
    Q_EMIT resendRequested();
}

void OtpVerificationController::resendFinished(bool sent) {
    m_resendInFlight = false;
    if (sent && !m_stopped) {
        startCountdown();
    } else {
        Q_EMIT changed();
    }
}

void OtpVerificationController::startCountdown() {
    if (m_stopped) {
        return;
    }
    if (!m_timer) {
        m_timer = m_timers->createTimer();
    }
    m_timer->stop();
    m_countdown = m_cooldownSeconds;
    Q_EMIT changed();
    // The timer fires once; tick rearms it while seconds remain.
    m_timer->start(std::chrono::seconds(1), [this] { tick(); });
}

void OtpVerificationController::tick() {
    // With a 30-second cooldown the count goes 30, 29 and so on; the tick that finds 1 sets 0 and
    // does not rearm, ending the cooldown.
    if (m_countdown > 1) {
        --m_countdown;
        m_timer->start(std::chrono::seconds(1), [this] { tick(); });
    } else {
        m_countdown = 0;
    }
    Q_EMIT changed();
}

void OtpVerificationController::stop() {
    m_stopped = true;
    if (m_timer) {
        m_timer->stop();
    }
}
