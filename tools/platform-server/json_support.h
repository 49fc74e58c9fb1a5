#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Answers keep their member order: the client takes the first validation error as the message.
using Json = nlohmann::ordered_json;

namespace JsonSupport {
inline std::string str(const QString& text) {
    return text.toStdString();
}
inline QString qstr(const std::string& text) {
    return QString::fromStdString(text);
}

// Parses without throwing; a discarded value when the bytes are not JSON.
inline Json parse(const QByteArray& bytes) {
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

inline QByteArray dump(const Json& value) {
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Text member of an object: strings as they are, numbers in their JSON form, else "".
inline QString text(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) {
        return {};
    }
    const Json& value = object.at(key);
    if (value.is_string()) {
        return qstr(value.get<std::string>());
    }
    if (value.is_number()) {
        return qstr(value.dump());
    }
    return {};
}

// Integer member given as a number or as text; nothing when absent or unreadable.
inline std::optional<int> integer(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) {
        return std::nullopt;
    }
    const Json& value = object.at(key);
    if (value.is_number_integer()) {
        return value.get<int>();
    }
    if (value.is_string()) {
        bool ok = false;
        const int parsed = qstr(value.get<std::string>()).trimmed().toInt(&ok);
        if (ok) {
            return parsed;
        }
    }
    return std::nullopt;
}
} // namespace JsonSupport
