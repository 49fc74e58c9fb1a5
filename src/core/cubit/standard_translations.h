#pragma once

#include "core/localization/supported_locale.h"

#include <QObject>
#include <QString>
#include <QTranslator>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

// Qt's own translations of its standard controls and dialogs (and, through them, the
// application's text direction), installed while Arabic is in force and removed for English, so
// those texts follow the language the user chose rather than the operating system's.
class StandardTranslations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
public:
    // The catalogues loaded for a language, from Qt's translations folder.
    static const QStringList catalogues;

    explicit StandardTranslations(QObject* parent = nullptr);
    ~StandardTranslations() override;

    [[nodiscard]] QString languageCode() const { return SupportedLocales::name(m_locale); }
    // "ar" or "en"; any other text reads as English.
    void setLanguageCode(const QString& code);

    // Installs the catalogues for `locale` from `folder` (by default Qt's translations folder),
    // replacing those installed before. Answers how many were installed; a missing catalogue is
    // skipped.
    int apply(SupportedLocale locale, const QString& folder = {});
    [[nodiscard]] int installedCount() const { return int(m_translators.size()); }

Q_SIGNALS:
    void languageCodeChanged();

private:
    void removeAll();

    SupportedLocale m_locale = SupportedLocale::en;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};
