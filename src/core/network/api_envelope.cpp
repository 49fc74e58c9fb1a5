#include "core/network/api_envelope.h"

#include "core/network/error_handler.h"
#include "core/network/failure.h"

Json ApiEnvelope::unwrap(const Json& body) {
    if (!body.is_object()) {
        return body;
    }
    const auto status = body.find("status");
    if (status != body.end() && status->is_boolean() && !status->get<bool>()) {
        throw Failure(failureMessage(body), FailureKind::badRequest, std::nullopt,
                      ErrorHandler::fieldErrorsFromBody(body));
    }
    const auto data = body.find("data");
    if (data != body.end()) {
        return *data;
    }
    return body;
}

Json ApiEnvelope::unwrap(Json&& body) {
    if (!body.is_object()) {
        return std::move(body);
    }
    const auto status = body.find("status");
    if (status != body.end() && status->is_boolean() && !status->get<bool>()) {
        throw Failure(failureMessage(body), FailureKind::badRequest, std::nullopt,
                      ErrorHandler::fieldErrorsFromBody(body));
    }
    const auto data = body.find("data");
    if (data != body.end()) {
        return std::move(*data);
    }
    return std::move(body);
}

QString ApiEnvelope::failureMessage(const Json& body) {
    if (const auto fromErrors = ErrorHandler::firstFieldError(body)) {
        return *fromErrors;
    }
    if (body.is_object()) {
        const auto message = body.find("message");
        if (message != body.end() && message->is_string() && !message->get<std::string>().empty()) {
            return JsonText::toQString(message->get<std::string>());
        }
    }
    return QStringLiteral("Request failed. Please try again.");
}
