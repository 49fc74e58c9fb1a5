/*
 * Unwraps the server's envelope. A boolean false "status" turns the body into a thrown bad-request
 * Failure; otherwise the "data" member, or the whole body, is the payload.
 */
#include "core/network/api_envelope.h"

#include "core/network/error_handler.h"
#include "core/network/failure.h"

namespace {

// An in-band failure: "status": false.
void throwOnFailedStatus(const Json& body) {
    const auto status = body.find("status");
    // Only a real boolean false fails; "status": 0 or "false" as text passes.
    if (status != body.end() && status->is_boolean() && !status->get<bool>()) {
        throw Failure(ApiEnvelope::failureMessage(body), FailureKind::badRequest, std::nullopt,
                      ErrorHandler::fieldErrorsFromBody(body));
    }
}

} // namespace

Json ApiEnvelope::unwrap(const Json& body) {
    // Arrays, strings and other non-objects are returned as they are, without the status check.
    if (!body.is_object()) {
        return body;
    }
    throwOnFailedStatus(body);
    const auto data = body.find("data");
    return data != body.end() ? *data : body;
}

Json ApiEnvelope::unwrap(Json&& body) {
    if (!body.is_object()) {
        return std::move(body);
    }
    throwOnFailedStatus(body);
    const auto data = body.find("data");
    return data != body.end() ? std::move(*data) : std::move(body);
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
    // Also reached for a non-object body, whose field errors and message are never looked at.
    return QStringLiteral("Request failed. Please try again.");
}
