#pragma once

#include <QString>
#include <QStringList>

// Start-up of the presentation kit, called from main before the first window.
class KitSetup {
public:
    static inline const QString bodyFamily = QStringLiteral("PublicSans");
    static inline const QString displayFamily = QStringLiteral("BricolageGrotesque");
    static inline const QString iconFamily = QStringLiteral("MaterialSymbolsRounded");
    static inline const QString filledIconFamily = QStringLiteral("MaterialSymbolsRoundedFilled");

    // Registers the bundled fonts with the application's font database; returns the families
    // that were added. A font that cannot be loaded is logged and skipped (text then falls back to
    // a system font). Needs a QGuiApplication.
    static QStringList loadFonts();
};
