#pragma once

#include "core/network/failure.h"
#include "core/utils/json.h"

#include <exception>

// Maps an error of the HTTP client to a Failure.
class ErrorHandler {
public:
    // Never throws. Anything that is not an HttpError maps to Failure("", unknown).
    [[nodiscard]] static Failure handle(const std::exception_ptr& error);
    [[nodiscard]] static Failure handle(const std::exception& error);

    // Per-field messages from the "errors" object of a body, in its order; values that are null
    // are left out.
    [[nodiscard]] static FieldErrors fieldErrorsFromBody(const Json& body);
    // The message an error answer's body gives: the first field error, else "message", else
    // "error"; empty when none of them holds text.
    [[nodiscard]] static QString messageFromBody(const Json& body);
    // The text values of an error answer, top level first, then those under "data".
    [[nodiscard]] static QHash<QString, QString> answerTextsFromBody(const Json& body);
    // The first value of a non-empty "errors" object as text, when there is one.
    [[nodiscard]] static std::optional<QString> firstFieldError(const Json& body);
};
