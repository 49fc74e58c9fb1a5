/*
 * Turns HTTP client errors into Failures. Transport problems become network or unknown failures
 * with no message. A bad response takes its kind from the status code, and its message, field
 * errors and answer texts from the decoded body.
 */
#include "core/network/error_handler.h"

#include "core/network/http_types.h"

Failure ErrorHandler::handle(const std::exception_ptr& error) {
    if (!error) {
        return Failure();
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Only a std::exception reaches the typed mapping; any other thrown value gives a default
        // Failure.
        return handle(e);
    } catch (...) {
        return Failure();
    }
}

Failure ErrorHandler::handle(const std::exception& error) {
    const auto* http = dynamic_cast<const HttpError*>(&error);
    if (http == nullptr) {
        return Failure();
    }
    switch (http->kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
    case HttpErrorKind::connectionError:
        return Failure(QString(), FailureKind::network);
    case HttpErrorKind::badCertificate:
    case HttpErrorKind::cancelled:
    case HttpErrorKind::unknown:
        return Failure(QString(), FailureKind::unknown);
    case HttpErrorKind::badResponse:
        break;
    }

    // 401 is unauthorized, 500 and above is server, and any other 4xx is bad request. An absent
    // status, or one below 400 such as 302, stays unknown.
    const std::optional<int> status = http->statusCode();
    // Without a response the body is a null Json, which every parser below treats as empty.
    const Json body = http->response() ? http->response()->data : Json();
    FailureKind kind = FailureKind::unknown;
    if (status) {
        if (*status == 401) {
            kind = FailureKind::unauthorized;
        } else if (*status >= 500) {
            kind = FailureKind::server;
        } else if (*status >= 400) {
            kind = FailureKind::badRequest;
        }
    }
    Failure failure(messageFromBody(body), kind, status, fieldErrorsFromBody(body));
    failure.setAnswerTexts(answerTextsFromBody(body));
    return failure;
}

QHash<QString, QString> ErrorHandler::answerTextsFromBody(const Json& body) {
    QHash<QString, QString> texts;
    const auto collect = [&texts](const Json& object) {
        if (!object.is_object()) {
            return;
        }
        for (const auto& item : object.items()) {
            const QString key = QString::fromStdString(item.key());
            // Top-level texts are collected first and a key already present is kept. For example,
            // {"message":"a","data":{"message":"b","code":"X"}} gives message "a" and code "X".
            // Non-string values are skipped.
            if (item.value().is_string() && !texts.contains(key)) {
                texts.insert(key, QString::fromStdString(item.value().get<std::string>()));
            }
        }
    };
    collect(body);
    if (body.is_object() && body.contains("data")) {
        collect(body.at("data"));
    }
    return texts;
}

FieldErrors ErrorHandler::fieldErrorsFromBody(const Json& body) {
    FieldErrors result;
    if (!body.is_object()) {
        return result;
    }
    const auto errors = body.find("errors");
    if (errors == body.end() || !errors->is_object()) {
        return result;
    }
    for (const auto& [key, value] : errors->items()) {
        if (value.is_null()) {
            continue;
        }
        FieldError entry{JsonText::toQString(key), {}};
        // An empty array still yields an entry for its field, with no messages; an object or a
        // number becomes a single message in its text form.
        if (value.is_array()) {
            for (const auto& element : value) {
                entry.messages.append(JsonText::textForm(element));
            }
        } else {
            entry.messages.append(JsonText::textForm(value));
        }
        result.append(std::move(entry));
    }
    return result;
}

std::optional<QString> ErrorHandler::firstFieldError(const Json& body) {
    if (!body.is_object()) {
        return std::nullopt;
    }
    const auto errors = body.find("errors");
    if (errors == body.end() || !errors->is_object() || errors->empty()) {
        return std::nullopt;
    }
    // Only the first field is looked at: when its value is null or an empty array there is no
    // field error, even if later fields hold text.
    const Json& first = errors->begin().value();
    if (first.is_array()) {
        if (!first.empty()) {
            return JsonText::textForm(first.front());
        }
        // An empty list says nothing: fall through to "message".
        return std::nullopt;
    }
    if (!first.is_null()) {
        return JsonText::textForm(first);
    }
    return std::nullopt;
}

QString ErrorHandler::messageFromBody(const Json& body) {
    if (!body.is_object()) {
        return {};
    }
    if (const auto fromErrors = firstFieldError(body)) {
        return *fromErrors;
    }
    auto member = body.find("message");
    // "error" is read only when "message" is missing or null. A "message" holding a number or an
    // empty string gives an empty result without trying "error".
    if (member == body.end() || member->is_null()) {
        member = body.find("error");
    }
    if (member != body.end() && member->is_string() && !member->get<std::string>().empty()) {
        return JsonText::toQString(member->get<std::string>());
    }
    return {};
}
