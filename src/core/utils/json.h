#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Member order matters for server answers (the first validation error wins) and for the
// stored JSON the application writes, so one order-preserving JSON type is used throughout.
using Json = nlohmann::ordered_json;

namespace JsonText {
inline QString toQString(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string toStd(const QString& s) {
    return s.toStdString();
}
// Text form of a value: strings as they are, numbers and booleans as written in JSON.
inline QString textForm(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}
// Parses text without throwing; a discarded value (is_discarded()) when it is not JSON.
inline Json parse(const QByteArray& bytes) {
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}
} // namespace JsonText
