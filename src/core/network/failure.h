#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <string>

// Categories of failures; the order is fixed because the text shown to the user is chosen by it.
enum class FailureKind {
    network,      // no answer: time-out, connection error, or no offline credentials
    badRequest,   // HTTP 4xx other than 401, "status": false, or a client rule broken
    unauthorized, // HTTP 401
    server,       // HTTP 5xx
    unknown,      // anything else
};

[[nodiscard]] QString failureKindName(FailureKind kind);

// Messages of one field, in the order the server gave them.
struct FieldError {
    QString field;
    QStringList messages;
    bool operator==(const FieldError&) const = default;
};
// Per-field validation messages in the server's order (the first field's message leads).
using FieldErrors = QList<FieldError>;

// The one error value of the API layer: thrown inside the data layer, carried in ApiResult
// outside it. Feature sub-types derive through FailureSubtype so that copies keep their type.
class Failure : public std::exception {
public:
    explicit Failure(QString message = {}, FailureKind kind = FailureKind::unknown,
                     std::optional<int> statusCode = std::nullopt, FieldErrors fieldErrors = {});
    ~Failure() override;
    Failure(const Failure&) = default;
    Failure& operator=(const Failure&) = default;

    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] std::optional<int> statusCode() const { return m_statusCode; }
    [[nodiscard]] FailureKind kind() const { return m_kind; }
    [[nodiscard]] const FieldErrors& fieldErrors() const { return m_fieldErrors; }
    // Messages for one field; empty when the field has none.
    [[nodiscard]] QStringList fieldMessages(const QString& field) const;
    // A text value the error answer carried under `key` (at its top level or under "data"),
    // or "" when it had none; for answers that say more than a message (an account's e-mail).
    [[nodiscard]] QString answerText(const QString& key) const { return m_answerTexts.value(key); }
    void setAnswerTexts(QHash<QString, QString> texts) { m_answerTexts = std::move(texts); }

    [[nodiscard]] const char* what() const noexcept override { return m_what.c_str(); }

    // A copy with the dynamic type kept.
    [[nodiscard]] virtual std::shared_ptr<const Failure> clone() const;
    // Throws a copy with the dynamic type kept.
    [[noreturn]] virtual void raise() const;

    // Compares the four common fields (and the dynamic type).
    [[nodiscard]] bool operator==(const Failure& other) const;

private:
    QString m_message;
    std::optional<int> m_statusCode;
    FailureKind m_kind;
    FieldErrors m_fieldErrors;
    QHash<QString, QString> m_answerTexts;
    std::string m_what;
};

// The Failure behind an exception, type kept; any other exception becomes Failure("", unknown).
[[nodiscard]] std::shared_ptr<const Failure> failureFromException(const std::exception_ptr& error);

// Base for feature failures: class XFailure : public FailureSubtype<XFailure> { ... };
// Its constructors are Failure's, inherited, and public as Failure's are.
// NOLINTNEXTLINE(bugprone-crtp-constructor-accessibility)
template <class Derived, class Base = Failure> class FailureSubtype : public Base {
public:
    using Base::Base;

    [[nodiscard]] std::shared_ptr<const Failure> clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
    [[noreturn]] void raise() const override { throw static_cast<const Derived&>(*this); }
};
