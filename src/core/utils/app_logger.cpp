/*
 * Sends warnings and errors to one process-wide sink guarded by a mutex, formatting the tag,
 * message, error and stack trace into a single text; debug and info messages are dropped. redact
 * returns a copy of a JSON body with sensitive fields masked, recursing through arrays and
 * objects.
 */
#include "core/utils/app_logger.h"

#include <QMutex>

#include <array>
#include <string_view>

namespace {

// Never destroyed, so that logging from a destructor at exit stays safe.
struct SinkState {
    QMutex mutex;
    AppLogger::Sink sink;
};

SinkState& sinkState() {
    // A function-local static pointer, initialised once and thread-safely on first use.
    static SinkState* const instance = new SinkState;
    return *instance;
}

// Keys are matched exactly and case-sensitively, so "Password" or "user_token" are not masked.
constexpr std::array<std::string_view, 11> redactedKeys = {"password",
                                                           "password_confirmation",
                                                           "old_password",
                                                           "current_password",
                                                           "confirmPassword",
                                                           "confirm_password",
                                                           "token",
                                                           "access_token",
                                                           "accessToken",
                                                           "code",
                                                           "otp"};

bool isRedactedKey(const std::string& key) {
    for (const std::string_view candidate : redactedKeys) {
        if (key == candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

void AppLogger::d(const QString& message, const QString& tag) {
    log(debugLevel, message, tag, {}, {});
}

void AppLogger::i(const QString& message, const QString& tag) {
    log(infoLevel, message, tag, {}, {});
}

void AppLogger::w(const QString& message, const QString& tag) {
    log(warningLevel, message, tag, {}, {});
}

void AppLogger::e(const QString& message, const QString& error, const QString& stackTrace,
                  const QString& tag) {
    log(errorLevel, message, tag, error, stackTrace);
}

void AppLogger::setSink(Sink sink) {
    QMutexLocker lock(&sinkState().mutex);
    sinkState().sink = std::move(sink);
}

void AppLogger::log(int level, const QString& message, const QString& tag, const QString& error,
                    const QString& stackTrace) {
    // Anything below warningLevel returns before the lock is taken.
    if (level < warningLevel) {
        return;
    }
    // The sink is copied under the lock and called outside it. A sink that logs or calls setSink
    // therefore does not deadlock, and a concurrent setSink cannot swap it mid-call.
    Sink sink;
    {
        QMutexLocker lock(&sinkState().mutex);
        sink = sinkState().sink;
    }
    if (!sink) {
        return;
    }
    // Example: tag "Net", message "failed" and error "timeout" give "[Net] failed error=timeout",
    // with any stack trace on the next line.
    QString text;
    if (!tag.isEmpty()) {
        text = QLatin1Char('[') + tag + QStringLiteral("] ");
    }
    text += message;
    if (!error.isEmpty()) {
        text += QStringLiteral(" error=") + error;
    }
    if (!stackTrace.isEmpty()) {
        text += QLatin1Char('\n') + stackTrace;
    }
    // There are only two labels: errorLevel and above is "ERROR", and everything else that got
    // this far is "WARN".
    sink(text, level >= errorLevel ? QStringLiteral("ERROR") : QStringLiteral("WARN"));
}

// Arrays are rebuilt element by element; scalars are returned unchanged.
Json AppLogger::redact(const Json& body) {
    if (body.is_array()) {
        Json copy = Json::array();
        for (const Json& item : body) {
            copy.push_back(redact(item));
        }
        return copy;
    }
    if (!body.is_object()) {
        return body;
    }
    Json copy = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        // A null value stays null, so the log still shows the field was empty. Any other value,
        // even an object, becomes "***". Example: {"password":"x","user":{"token":"t"}} gives
        // {"password":"***","user":{"token":"***"}}.
        if (isRedactedKey(it.key()) && !it.value().is_null()) {
            copy[it.key()] = "***";
        } else {
            // Nested bodies (a "user" object carrying its password) are cleaned the same way.
            copy[it.key()] = redact(it.value());
        }
    }
    return copy;
}
