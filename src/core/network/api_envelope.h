#pragma once

#include "core/utils/json.h"

// The server's envelope: { "status", "data", "message", "errors" }, every member optional.
class ApiEnvelope {
public:
    // The payload: "data" when present (even null), else the body itself. Throws a Failure of
    // kind badRequest, without status, when "status" is false.
    [[nodiscard]] static Json unwrap(const Json& body);
    // The same, taking the payload out of a body no longer needed instead of copying it (a
    // library answer holds thousands of books).
    [[nodiscard]] static Json unwrap(Json&& body);
    // Message of an in-band failure: the first field error, else a non-empty "message", else
    // "Request failed. Please try again.".
    [[nodiscard]] static QString failureMessage(const Json& body);
};
