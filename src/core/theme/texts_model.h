#pragma once

#include "core/localization/app_localizations.h"
#include "core/theme/user_message.h"

#include <QObject>
#include <QQmlPropertyMap>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The text table of the language in force, for QML. The application root sets `locale`.
// Reactive use: `Texts.s.ok` for plain texts, and `Texts.current.percent(42)` (or any other
// method through `current`) for texts computed from a value: reading `current` makes the binding
// re-evaluate when the language changes. `Texts.t(key)` is for one-off reads in handlers.
class TextsModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localeChanged)
    Q_PROPERTY(QQmlPropertyMap* s READ s CONSTANT)
    Q_PROPERTY(TextsModel* current READ current NOTIFY localeChanged)

public:
    explicit TextsModel(QObject* parent = nullptr);

    [[nodiscard]] QString locale() const { return SupportedLocales::name(m_locale); }
    // "ar" selects Arabic; any other text selects English (as a stored choice would).
    void setLocale(const QString& locale);
    [[nodiscard]] SupportedLocale supportedLocale() const { return m_locale; }
    [[nodiscard]] bool rightToLeft() const { return SupportedLocales::isRightToLeft(m_locale); }
    [[nodiscard]] QQmlPropertyMap* s() const { return m_map; }
    [[nodiscard]] TextsModel* current() { return this; }

    Q_INVOKABLE [[nodiscard]] QString t(const QString& key) const;
    Q_INVOKABLE [[nodiscard]] QString libraryBooksCount(int count) const;
    Q_INVOKABLE [[nodiscard]] QString percent(double value) const;
    Q_INVOKABLE [[nodiscard]] QString fileSize(double bytes) const;
    // kind: 0 network, 1 badRequest, 2 unauthorized, 3 server, 4 unknown.
    Q_INVOKABLE [[nodiscard]] QString errorStateText(int kind, const QString& message) const;
    // The words of a state's notice or error, in the language in force.
    Q_INVOKABLE [[nodiscard]] QString message(const UserMessage& message) const;
    // "student" or "teacher" (the role's name); anything else reads as student.
    Q_INVOKABLE [[nodiscard]] QString roleLabel(const QString& roleName) const;

Q_SIGNALS:
    void localeChanged();

private:
    void fillMap();

    SupportedLocale m_locale = SupportedLocale::en;
    std::shared_ptr<const AppLocalizations> m_table;
    QQmlPropertyMap* m_map;
};
