/*
 * Installs Qt's qtbase and qtdeclarative catalogues for the chosen language into the application,
 * and removes them again. setLanguageCode is the QML entry point and apply does the work. apply
 * always removes what this object installed before, so it never leaves two sets installed.
 */
#include "core/cubit/standard_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

const QStringList StandardTranslations::catalogues = {QStringLiteral("qtbase"),
                                                      QStringLiteral("qtdeclarative")};

StandardTranslations::StandardTranslations(QObject* parent)
    : QObject(parent) {}

// Uninstall before the unique_ptrs delete the translators, so the application keeps no pointer to
// a destroyed one.
StandardTranslations::~StandardTranslations() {
    removeAll();
}

void StandardTranslations::setLanguageCode(const QString& code) {
    const SupportedLocale locale = SupportedLocales::fromStorage(code);
    // A repeated code does nothing, and so does "en" at the start. The exception is Arabic with no
    // catalogue installed, which tries the load again.
    if (locale == m_locale && (locale == SupportedLocale::en || !m_translators.empty())) {
        return;
    }
    apply(locale);
    Q_EMIT languageCodeChanged();
}

int StandardTranslations::apply(SupportedLocale locale, const QString& folder) {
    m_locale = locale;
    removeAll();
    // English is Qt's source language: nothing to load.
    if (locale == SupportedLocale::en) {
        return 0;
    }
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    for (const QString& catalogue : catalogues) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue that fails to load is dropped with its translator; the rest are still
        // installed and counted.
        if (!translator->load(SupportedLocales::locale(locale), catalogue, QStringLiteral("_"),
                              from)) {
            continue;
        }
        QCoreApplication::installTranslator(translator.get());
        m_translators.push_back(std::move(translator));
    }
    return installedCount();
}

void StandardTranslations::removeAll() {
    for (const auto& translator : m_translators) {
        QCoreApplication::removeTranslator(translator.get());
    }
    m_translators.clear();
}
