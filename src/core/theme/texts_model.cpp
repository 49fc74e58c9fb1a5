/*
 * Holds the active locale and its text table, and copies every key of the table into a
 * QQmlPropertyMap so QML can bind to texts. Each method forwards to the table or to locale-aware
 * helpers, passing the current locale. A locale change swaps the table, refills the map and only
 * then signals, so bindings that read `current` see the new texts.
 */
#include "core/theme/texts_model.h"

#include "core/localization/failure_l10n.h"
#include "core/localization/locale_formatting.h"

// m_table is built from m_locale's default (English). This works because m_locale is declared
// before m_table.
TextsModel::TextsModel(QObject* parent)
    : QObject(parent)
    , m_table(AppLocalizations::forLocale(m_locale))
    , m_map(new QQmlPropertyMap(this)) {
    fillMap();
}

void TextsModel::setLocale(const QString& locale) {
    const SupportedLocale next = SupportedLocales::fromStorage(locale);
    // When the name maps to the locale already in force, nothing is refilled or signalled, so
    // bindings are not re-run.
    if (next == m_locale) {
        return;
    }
    m_locale = next;
    m_table = AppLocalizations::forLocale(next);
    fillMap();
    Q_EMIT localeChanged();
}

// Writes only the keys of the current table; the map is not cleared first.
void TextsModel::fillMap() {
    for (const QString& key : m_table->keys()) {
        m_map->insert(key, m_table->text(key));
    }
}

QString TextsModel::t(const QString& key) const {
    return m_table->text(key);
}

QString TextsModel::libraryBooksCount(int count) const {
    return m_table->libraryBooksCount(count);
}

QString TextsModel::percent(double value) const {
    return LocaleFormatting::percent(m_locale, value);
}

QString TextsModel::fileSize(double bytes) const {
    // QML passes numbers as double; the value is truncated to whole bytes.
    return LocaleFormatting::fileSize(static_cast<qint64>(bytes), m_locale);
}

QString TextsModel::errorStateText(int kind, const QString& message) const {
    return FailureL10n::errorStateText(m_locale, kind, message);
}

// Checks the server's text first, then a failure, then keys, so a message carrying both a failure
// and keys is worded by its failure. Example: keys ["a", "b"] with values [("n", "3")] gives each
// text with "{n}" replaced by "3", joined by a space. An empty message gives an empty string.
QString TextsModel::message(const UserMessage& message) const {
    if (!message.text.isEmpty()) {
        return message.text;
    }
    if (message.failure) {
        return FailureL10n::errorStateText(m_locale, int(*message.failure), QString());
    }
    QStringList parts;
    for (const QString& key : message.keys) {
        QString part = m_table->text(key);
        for (const auto& [name, value] : message.values) {
            part.replace(u'{' + name + u'}', value);
        }
        parts << part;
    }
    return parts.join(u' ');
}

QString TextsModel::roleLabel(const QString& roleName) const {
    return m_table->roleLabel(UserRoles::fromName(roleName));
}
