/*
 * Loads per-language text tables from JSON files and answers text and plural lookups. load gathers
 * every file in a folder whose name ends in "_<locale>.json"; string values become texts, object
 * values become plural form maps, and the first definition of a key wins. Lookups never fail: an
 * unknown key is logged once and the key itself is returned. Plural lookups pick a form by count
 * and substitute "{count}" with plain or locale digits.
 */
#include "core/localization/app_localizations.h"

#include "core/utils/log_categories.h"

#include "core/localization/locale_formatting.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

namespace {

const QString defaultFolder = QStringLiteral(":/l10n");

// Missing keys are reported once per process so a screen that rebuilds often does not flood
// the log.
void reportMissing(const QString& localeName, const QString& key) {
    // The lock lets lookups on several threads share the set; the id joins locale and key, so one
    // key missing in both languages is reported twice.
    static QMutex mutex;
    static QSet<QString> reported;
    const QString id = localeName + QLatin1Char('/') + key;
    QMutexLocker lock(&mutex);
    if (reported.contains(id)) {
        return;
    }
    reported.insert(id);
    qCWarning(lcL10n).noquote() << "missing text" << key << "in" << localeName;
}

} // namespace

std::shared_ptr<const AppLocalizations> AppLocalizations::forLocale(SupportedLocale locale) {
    // Built once per language on first use; the resources never change while the process runs.
    static const std::shared_ptr<const AppLocalizations> en =
        fromFolder(SupportedLocale::en, defaultFolder);
    static const std::shared_ptr<const AppLocalizations> ar =
        fromFolder(SupportedLocale::ar, defaultFolder);
    return locale == SupportedLocale::ar ? ar : en;
}

std::shared_ptr<const AppLocalizations> AppLocalizations::fromFolder(SupportedLocale locale,
                                                                     const QString& folder) {
    std::shared_ptr<AppLocalizations> table(new AppLocalizations(locale));
    table->load(folder);
    return table;
}

void AppLocalizations::load(const QString& folder) {
    const QString suffix = QLatin1Char('_') + localeName() + QStringLiteral(".json");
    // Sorting fixes the file order so that, when two files define the same key, the alphabetically
    // first file decides which text is kept.
    QStringList files = QDir(folder).entryList({QLatin1Char('*') + suffix}, QDir::Files);
    files.sort();
    for (const QString& name : files) {
        QFile file(folder + QLatin1Char('/') + name);
        // An unreadable or malformed file is skipped with a warning; the remaining files still
        // load.
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcL10n).noquote() << "cannot read" << file.fileName();
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qCWarning(lcL10n).noquote()
                << "not a JSON object:" << file.fileName() << error.errorString();
            continue;
        }
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (contains(it.key())) {
                qCWarning(lcL10n).noquote()
                    << "text" << it.key() << "defined twice, kept the first";
                continue;
            }
            if (it->isString()) {
                m_texts.insert(it.key(), it->toString());
            } else if (it->isObject()) {
                QHash<QString, QString> forms;
                const QJsonObject formObject = it->toObject();
                for (auto form = formObject.begin(); form != formObject.end(); ++form) {
                    // A form that is not a string is stored as an empty string, which pluralForm
                    // then treats as missing and replaces by the "other" form.
                    forms.insert(form.key(), form->toString());
                }
                m_plurals.insert(it.key(), forms);
            } else {
                qCWarning(lcL10n).noquote() << "text" << it.key() << "is neither text nor plural";
            }
        }
    }
}

QString AppLocalizations::text(const QString& key) const {
    const auto it = m_texts.constFind(key);
    if (it != m_texts.constEnd()) {
        return *it;
    }
    const auto plural = m_plurals.constFind(key);
    if (plural != m_plurals.constEnd()) {
        // A plural key used as plain text yields its "other" form with "{count}" left in place.
        return plural->value(QStringLiteral("other"));
    }
    reportMissing(localeName(), key);
    return key;
}

bool AppLocalizations::contains(const QString& key) const {
    return m_texts.contains(key) || m_plurals.contains(key);
}

QStringList AppLocalizations::keys() const {
    QStringList all = m_texts.keys();
    // No key is listed twice because load never stores a key in both tables.
    all += m_plurals.keys();
    all.sort();
    return all;
}

QHash<QString, QString> AppLocalizations::pluralForms(const QString& key) const {
    // An unknown key gives an empty map and is not reported.
    return m_plurals.value(key);
}

QString AppLocalizations::plural(const QString& key, qint64 count) const {
    return pluralForm(key, count).replace(QStringLiteral("{count}"), QString::number(count));
}

QString AppLocalizations::pluralInLocalDigits(const QString& key, qint64 count) const {
    return pluralForm(key, count)
        .replace(QStringLiteral("{count}"), LocaleFormatting::integer(m_locale, count));
}

QString AppLocalizations::pluralForm(const QString& key, qint64 count) const {
    const auto it = m_plurals.constFind(key);
    if (it == m_plurals.constEnd()) {
        reportMissing(localeName(), key);
        return key;
    }
    // Zero is checked before the locale's rule: with forms {"other": "{count} books"} and no
    // "zero" form, count 0 finds an empty "zero" value, falls back to "other", and plural returns
    // "0 books".
    const QString category =
        count == 0 ? QStringLiteral("zero") : LocaleFormatting::pluralCategory(m_locale, count);
    QString form = it->value(category);
    if (form.isEmpty()) {
        form = it->value(QStringLiteral("other"));
    }
    return form;
}

QString AppLocalizations::libraryBooksCount(qint64 count) const {
    return plural(QStringLiteral("libraryBooksCount"), count);
}

QString AppLocalizations::roleLabel(UserRole role) const {
    // Unlike UserRoles::label, this reads the loaded tables, so the wording comes from the JSON
    // files.
    return text(role == UserRole::teacher ? QStringLiteral("roleTeacher")
                                          : QStringLiteral("roleStudent"));
}
