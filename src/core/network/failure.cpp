/*
 * Implements the Failure value: its kind names, the field-message lookup, shared copies and
 * equality, and the conversion of any caught exception into a shared Failure.
 */
#include "core/network/failure.h"

#include <typeinfo>

// Out-of-range values also fall through to "unknown".
QString failureKindName(FailureKind kind) {
    switch (kind) {
    case FailureKind::network:
        return QStringLiteral("network");
    case FailureKind::badRequest:
        return QStringLiteral("badRequest");
    case FailureKind::unauthorized:
        return QStringLiteral("unauthorized");
    case FailureKind::server:
        return QStringLiteral("server");
    case FailureKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

Failure::Failure(QString message, FailureKind kind, std::optional<int> statusCode,
                 FieldErrors fieldErrors)
    : m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_kind(kind)
    , m_fieldErrors(std::move(fieldErrors))
    , m_what(m_message.toStdString()) {}

Failure::~Failure() = default;

QStringList Failure::fieldMessages(const QString& field) const {
    // The first entry with the field wins; an unknown field gives an empty list.
    for (const auto& entry : m_fieldErrors) {
        if (entry.field == field) {
            return entry.messages;
        }
    }
    return {};
}

std::shared_ptr<const Failure> Failure::clone() const {
    return std::make_shared<Failure>(*this);
}

void Failure::raise() const {
    throw *this;
}

bool Failure::operator==(const Failure& other) const {
    // Only the dynamic type, message, status, kind and field errors count; a sub-type never equals
    // a plain Failure with the same values.
    return typeid(*this) == typeid(other) && m_message == other.m_message &&
           m_statusCode == other.m_statusCode && m_kind == other.m_kind &&
           m_fieldErrors == other.m_fieldErrors;
}

std::shared_ptr<const Failure> failureFromException(const std::exception_ptr& error) {
    // A null pointer and any exception that is not a Failure both give a default Failure.
    if (!error) {
        return std::make_shared<Failure>();
    }
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.clone();
    } catch (...) {
        return std::make_shared<Failure>();
    }
}
