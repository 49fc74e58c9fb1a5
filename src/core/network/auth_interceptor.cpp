#include "core/network/auth_interceptor.h"

AuthInterceptor::AuthInterceptor(TokenReader readToken, UnauthorizedCallback onUnauthorized)
    : m_readToken(std::move(readToken))
    , m_onUnauthorized(std::move(onUnauthorized)) {}

void AuthInterceptor::onRequest(HttpRequest& request) {
    // A request that brings its own token (sign-out after the session is gone) keeps it.
    if (request.headers.contains("Authorization")) {
        return;
    }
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
    if (!authorization || authorization->trimmed().isEmpty() || !m_onUnauthorized) {
        return;
    }
    // Only a refusal of the token the session holds now ends it: a late 401 to a request of
    // an earlier session (or to the sign-out itself) must not end the next one.
    const std::optional<QString> token = m_readToken ? m_readToken() : std::nullopt;
    if (!m_readToken || (token && *authorization == "Bearer " + token->toUtf8())) {
        m_onUnauthorized();
    }
}
