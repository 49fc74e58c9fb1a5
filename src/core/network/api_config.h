#pragma once

#include <QString>

// The API base URL of this build.
class ApiConfig {
public:
    // The build's configured address (BuildInfo::apiBaseUrl) when it is usable, else empty ("not
    // configured").
    [[nodiscard]] static QString baseUrl();
    // raw when it is an https address, or an http address of a loopback host (127.0.0.0/8, ::1,
    // localhost); otherwise empty, with a warning. Plain http elsewhere would expose the bearer
    // token and the password on the wire.
    [[nodiscard]] static QString validated(const QString& raw);
};
