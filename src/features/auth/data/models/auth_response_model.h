#pragma once

#include "core/entities/user_account_model.h"

#include <optional>
#include <stdexcept>

// The answer of a sign-in (or sign-up). The server's layout is not fixed, so the token and the
// user record are searched for under several names, at the top level and inside "data".
struct AuthResponseModel {
    QString token; // "" when none was found and none was required
    UserAccountModel user;
    std::optional<QString> type; // the record's own "type" (or "role"), trimmed; never blank

    // Throws AuthResponseFormatError when a token is required and none is found.
    [[nodiscard]] static AuthResponseModel fromJson(const Json& body, bool requireToken = true);
};

class AuthResponseFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
