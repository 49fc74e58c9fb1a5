#pragma once

#include "core/network/http_types.h"

#include <QString>

#include <functional>
#include <optional>

// Adds the bearer token to every API request and reports a 401 answer to a request that carried
// one. Holds no state: the token is read anew for each request.
class AuthInterceptor : public HttpInterceptor {
public:
    using TokenReader = std::function<std::optional<QString>()>;
    using UnauthorizedCallback = std::function<void()>;

    AuthInterceptor(TokenReader readToken, UnauthorizedCallback onUnauthorized);

    void onRequest(HttpRequest& request) override;
    void onError(const HttpError& error) override;

private:
    TokenReader m_readToken;
    UnauthorizedCallback m_onUnauthorized;
};
