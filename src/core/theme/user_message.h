#pragma once

#include "core/network/failure.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

// A notice or an error for the user, chosen where the state is made and worded in the language
// shown (`Texts.message(…)`): the server's own words when the state carries them, else the texts
// of `keys` (joined by a space, each `{name}` replaced by its value), else the fixed sentence for
// a failure's kind. Empty when there is nothing to say.
struct UserMessage {
    Q_GADGET
    QML_VALUE_TYPE(userMessage)
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
public:
    QString text;
    QStringList keys;
    QList<QPair<QString, QString>> values;
    std::optional<FailureKind> failure;

    [[nodiscard]] static UserMessage none() { return {}; }
    // The server's words; blank words say nothing.
    [[nodiscard]] static UserMessage words(const QString& text) {
        return text.trimmed().isEmpty() ? UserMessage{} : UserMessage{.text = text};
    }
    [[nodiscard]] static UserMessage ofKeys(QStringList keys,
                                            QList<QPair<QString, QString>> values = {}) {
        return UserMessage{.keys = std::move(keys), .values = std::move(values)};
    }
    [[nodiscard]] static UserMessage ofKey(const QString& key,
                                           QList<QPair<QString, QString>> values = {}) {
        return key.isEmpty() ? UserMessage{} : ofKeys({key}, std::move(values));
    }
    [[nodiscard]] static UserMessage ofFailure(FailureKind kind) {
        return UserMessage{.failure = kind};
    }
    // This message, or `other` when this one says nothing.
    [[nodiscard]] UserMessage orElse(UserMessage other) const {
        if (isEmpty()) {
            return other;
        }
        return *this;
    }

    [[nodiscard]] bool isEmpty() const { return text.isEmpty() && keys.isEmpty() && !failure; }

    bool operator==(const UserMessage&) const = default;
};
