/*
 * Registers every .ttf file in the kit's resource font folder with QFontDatabase and returns the
 * family names they add, each listed once.
 */
#include "core/theme/kit_setup.h"

#include "core/utils/log_categories.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>

QStringList KitSetup::loadFonts() {
    static const QString folder = QStringLiteral(":/qt/qml/Tallowmere/Kit/assets/fonts");
    QStringList families;
    // Only plain files ending in .ttf are listed. An empty list, whether the folder is missing or
    // holds no fonts, is logged and then returns no families.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ttf")}, QDir::Files);
    if (files.isEmpty()) {
        qCWarning(lcKit) << "no bundled fonts found in" << folder;
    }
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(folder + QLatin1Char('/') + file);
        if (id < 0) {
            qCWarning(lcKit) << "cannot load font" << file;
            continue;
        }
        // One file can declare several families, and several files can share one family (weights
        // of a face), so names already collected are skipped.
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family)) {
                families.append(family);
            }
        }
    }
    return families;
}
