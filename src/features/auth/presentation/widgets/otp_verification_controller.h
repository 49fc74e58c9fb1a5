#pragma once

#include "core/network/timer_factory.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

// The logic of OtpVerificationForm: when the typed code can be sent, and the resend cooldown.
// The form reports every edit through `code`; the owner of the form answers `resendRequested`
// with resendFinished(sent). The countdown runs on an injectable timer so tests need not wait.
class OtpVerificationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY changed)
    Q_PROPERTY(bool hasResend READ hasResend WRITE setHasResend NOTIFY changed)
    Q_PROPERTY(int codeLength READ codeLength WRITE setCodeLength NOTIFY changed)
    Q_PROPERTY(int resendCooldownSeconds MEMBER m_cooldownSeconds NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool canResend READ canResend NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
public:
    explicit OtpVerificationController(QObject* parent = nullptr);
    ~OtpVerificationController() override;

    // Tests drive the countdown with a manual clock; the default ticks on the event loop.
    void setTimerFactory(std::shared_ptr<TimerFactory> timers);

    [[nodiscard]] QString code() const { return m_code; }
    void setCode(const QString& code);
    [[nodiscard]] bool busy() const { return m_busy; }
    void setBusy(bool busy);
    [[nodiscard]] bool hasResend() const { return m_hasResend; }
    void setHasResend(bool hasResend);
    [[nodiscard]] int codeLength() const { return m_codeLength; }
    void setCodeLength(int length);

    // The trimmed code has exactly codeLength characters.
    [[nodiscard]] bool canSubmit() const;
    [[nodiscard]] bool canResend() const;
    // Seconds left before a new code may be asked for; 0 when idle.
    [[nodiscard]] int countdown() const { return m_countdown; }

    // Emits submitRequested(trimmed code) unless busy or the code is incomplete.
    Q_INVOKABLE void submit();
    // Emits resendRequested() when resend is possible and no request is running.
    Q_INVOKABLE void resend();
    // The answer to resendRequested; a sent code starts the cooldown.
    Q_INVOKABLE void resendFinished(bool sent);
    // Starts (or restarts) the cooldown at its full length.
    Q_INVOKABLE void startCountdown();
    // The form is going away: no more ticks.
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void changed();
    void submitRequested(const QString& code);
    void resendRequested();

private:
    void tick();

    std::shared_ptr<TimerFactory> m_timers;
    std::unique_ptr<SingleShotTimer> m_timer;
    QString m_code;
    bool m_busy = false;
    bool m_hasResend = false;
    bool m_resendInFlight = false;
    bool m_stopped = false;
    int m_codeLength = 6;
    int m_cooldownSeconds = 30;
    int m_countdown = 0;
};
