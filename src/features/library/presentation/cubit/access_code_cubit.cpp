/*
 * Runs one redemption of a book access code at a time. redeem does nothing while the state is
 * Submitting. Otherwise it publishes Submitting, awaits the use case, and turns its result or any
 * exception into a Success or Error state. Every state change goes through emitState, which drops
 * equal states and anything sent after close, so each stateChanged means a real change.
 * startRedeem is the entry QML calls.
 */
#include "features/library/presentation/cubit/access_code_cubit.h"

#include "core/utils/fire_and_forget.h"

#include <QPointer>

AccessCodeCubit::AccessCodeCubit(std::shared_ptr<RedeemAccessCodeUseCase> redeem, QObject* parent)
    : QObject(parent)
    , m_redeem(std::move(redeem)) {}

void AccessCodeCubit::emitState(AccessCodeState state) {
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> AccessCodeCubit::redeem(QString code) {
    if (m_state.kind == AccessCodeState::Kind::Submitting) {
        co_return;
    }
    // Becomes null if the cubit is deleted during the await, for example by dispose, so nothing is
    // written to a freed object when the coroutine resumes.
    QPointer<AccessCodeCubit> self(this);
    emitState(AccessCodeState{.kind = AccessCodeState::Kind::Submitting});
    AccessCodeState next;
    try {
        auto redeeming = m_redeem->call(code);
        next.book = co_await std::move(redeeming);
        next.kind = AccessCodeState::Kind::Success;
    } catch (const AccessCodeException& error) {
        next.kind = AccessCodeState::Kind::Error;
        next.errorMessage = error.message();
        next.errorFailureKind = error.kind();
    } catch (const std::exception&) {
        // Anything else is not the code's fault; the sheet must not stay busy for ever.
        next.kind = AccessCodeState::Kind::Error;
        next.errorFailureKind = FailureKind::unknown;
    }
    if (!self) {
        co_return;
    }
    emitState(std::move(next));
}

void AccessCodeCubit::startRedeem(const QString& code) {
    fireAndForget(redeem(code), QStringLiteral("LIBRARY/code-cubit"),
                  QStringLiteral("code redeem"));
}
