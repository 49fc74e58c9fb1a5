#pragma once

#include "core/enums/user_role.h"
#include "core/localization/supported_locale.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// The application's text table of one language, read from the JSON resources
// ":/l10n/<area>_<language>.json" (app_en.json, auth_en.json, ...) and merged by key. A value is
// either a text or, for texts with a count, an object of CLDR plural forms whose "{count}" is
// replaced by the count. Tables are immutable and shared; obtain one with forLocale().
class AppLocalizations {
public:
    [[nodiscard]] static std::shared_ptr<const AppLocalizations> forLocale(SupportedLocale locale);
    // A table built from the given resource folder (tests point it at their own tables).
    [[nodiscard]] static std::shared_ptr<const AppLocalizations> fromFolder(SupportedLocale locale,
                                                                            const QString& folder);

    [[nodiscard]] SupportedLocale locale() const { return m_locale; }
    // "en" or "ar": the canonical name the plural rules use.
    [[nodiscard]] QString localeName() const { return SupportedLocales::name(m_locale); }

    // The stored text exactly as written; a missing key is logged once and returned as it is.
    [[nodiscard]] QString text(const QString& key) const;
    [[nodiscard]] bool contains(const QString& key) const;
    // Every key of the table: plain texts and plural texts.
    [[nodiscard]] QStringList keys() const;
    // The plural forms of a plural text ("zero", "one", ...), empty for a plain text.
    [[nodiscard]] QHash<QString, QString> pluralForms(const QString& key) const;

    // A plural text for a count: the CLDR category of the language, except that 0 always takes
    // the "zero" form; falls back to "other" when the language lacks the form.
    [[nodiscard]] QString plural(const QString& key, qint64 count) const;
    // The same, with the count written in the language's digits.
    [[nodiscard]] QString pluralInLocalDigits(const QString& key, qint64 count) const;
    [[nodiscard]] QString libraryBooksCount(qint64 count) const;
    [[nodiscard]] QString roleLabel(UserRole role) const;

private:
    explicit AppLocalizations(SupportedLocale locale)
        : m_locale(locale) {}
    void load(const QString& folder);
    // The form of a plural text for a count, "{count}" still in it.
    [[nodiscard]] QString pluralForm(const QString& key, qint64 count) const;

    SupportedLocale m_locale;
    QHash<QString, QString> m_texts;
    QHash<QString, QHash<QString, QString>> m_plurals;
};
