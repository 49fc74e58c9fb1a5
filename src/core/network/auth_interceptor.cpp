#include "core/network/auth_interceptor.h"

AuthInterceptor::AuthInterceptor(TokenReader readToken, UnauthorizedCallback onUnauthorized)
    : m_readToken(std::move(readToken))
    , m_onUnauthorized(std::move(onUnauthorized)) {}

void AuthInterceptor::onRequest(HttpRequest& request) {
    const std::optional<QString> token = m_readToken ? m_readToken() : std::nullopt;
    if (token && !token->isEmpty()) {
        request.headers.set("Authorization", "Bearer " + token->toUtf8());
    }
}

void AuthInterceptor::onError(const HttpError& error) {
    // A 401 to a request without a token is a failed sign-in, not an ended session.
    if (error.statusCode() != 401) {
        return;
    }
    const auto authorization = error.requestHeaders().value("Authorization");
    if (authorization && !authorization->trimmed().isEmpty() && m_onUnauthorized) {
        m_onUnauthorized();
    }
}
