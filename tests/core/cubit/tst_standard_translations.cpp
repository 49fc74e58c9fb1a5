/*
 * Checks that StandardTranslations switches Qt's built-in texts with the chosen language, removes
 * them along with its owner, and skips catalogues it cannot find. Each test reads Qt's "OK" under
 * the QPlatformTheme context, so that text shows which catalogue is active.
 */
#include "core/cubit/standard_translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// Qt's own texts (the standard buttons and dialogs) follow the chosen language, not the
// operating system's.
class TestStandardTranslations : public QObject {
    Q_OBJECT

    static QString standardOk() { return QCoreApplication::translate("QPlatformTheme", "OK"); }

private Q_SLOTS:
    void followsTheChosenLanguage() {
        StandardTranslations translations;
        QCOMPARE(standardOk(), QStringLiteral("OK"));

        // Arabic must install at least one catalogue and turn the layout right-to-left.
        // QTRY_COMPARE keeps spinning the event loop until the direction matches.
        translations.setLanguageCode(QStringLiteral("ar"));
        QVERIFY2(translations.installedCount() >= 1,
                 "Qt's Arabic translations are missing (qt6-translations-l10n)");
        QCOMPARE(standardOk(), QStringLiteral("حسنًا"));
        QTRY_COMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);

        translations.setLanguageCode(QStringLiteral("en"));
        // English installs nothing, so Qt's source text comes back.
        QCOMPARE(translations.installedCount(), 0);
        QCOMPARE(standardOk(), QStringLiteral("OK"));
        QTRY_COMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    void removedWithTheOwner() {
        {
            StandardTranslations translations;
            translations.setLanguageCode(QStringLiteral("ar"));
            QCOMPARE(standardOk(), QStringLiteral("حسنًا"));
        }
        QCOMPARE(standardOk(), QStringLiteral("OK"));
    }

    void missingCataloguesAreSkipped() {
        QTemporaryDir empty;
        StandardTranslations translations;
        // An empty folder holds no catalogue, so apply installs zero of them.
        QCOMPARE(translations.apply(SupportedLocale::ar, empty.path()), 0);
        QCOMPARE(standardOk(), QStringLiteral("OK"));
    }
};

QTEST_MAIN(TestStandardTranslations)
#include "tst_standard_translations.moc"
