/*
 * Declares the code sheet's state value and the object that holds it. AccessCodeState is a QML
 * value type compared member by member, which lets emitState skip a repeated state; errorKind
 * gives QML the FailureKind as an int. AccessCodeCubit holds one state and changes it only through
 * emitState. Once close sets m_closed it stops publishing, and dispose also schedules deletion,
 * which the redeem coroutine survives through its QPointer check.
 */
#pragma once

#include "features/library/domain/usecases/library_usecases.h"
#include "library_status.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>

struct AccessCodeState {
    Q_GADGET
    QML_VALUE_TYPE(accessCodeState)
    Q_PROPERTY(AccessCodeStatus::Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(bool hasBook READ hasBook CONSTANT)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage CONSTANT)
    Q_PROPERTY(int errorKind READ errorKindValue CONSTANT)
public:
    using Kind = AccessCodeStatus::Kind;

    Kind kind = Kind::Initial;
    // Set from the redemption result on Success and may still be empty; hasBook tells QML which
    // case it is.
    std::optional<BookEntity> book;
    QString errorMessage;
    FailureKind errorFailureKind = FailureKind::unknown;

    bool operator==(const AccessCodeState&) const = default;

    [[nodiscard]] bool hasBook() const { return book.has_value(); }
    [[nodiscard]] int errorKindValue() const { return int(errorFailureKind); }
};

// The add-a-book-code sheet's state holder; one per opening of the sheet.
class AccessCodeCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the service registry")
    Q_PROPERTY(AccessCodeState state READ state NOTIFY stateChanged)
public:
    explicit AccessCodeCubit(std::shared_ptr<RedeemAccessCodeUseCase> redeem,
                             QObject* parent = nullptr);

    [[nodiscard]] const AccessCodeState& state() const { return m_state; }

    // Ignored while a redemption is on its way.
    QCoro::Task<> redeem(QString code);
    Q_INVOKABLE void startRedeem(const QString& code);
    Q_INVOKABLE void close() { m_closed = true; }
    // Closes and lets the event loop delete it (QML cannot destroy a C++-owned object).
    Q_INVOKABLE void dispose() {
        close();
        deleteLater();
    }

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(AccessCodeState state);

    std::shared_ptr<RedeemAccessCodeUseCase> m_redeem;
    AccessCodeState m_state;
    // Set by close and never cleared, so a redemption answer that arrives after close is not
    // shown.
    bool m_closed = false;
};
