/*
 * Tests ThemeCubit and LocaleCubit over an in-memory store: how each reads its saved preference
 * when it is built, when it writes a preference back, and what it keeps when a write fails. Each
 * cubit reaches the storage through its repository, so a test can seed keys before construction
 * and inspect them afterwards.
 */
#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

class TestThemeLocaleCubits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedThemeIsReadExactly_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << "dark" << true;
        // Only the exact lowercase "dark" selects dark. Case differences, spaces, unknown words
        // and a missing key all read as light.
        QTest::newRow("capital D reads as light") << "Dark" << false;
        QTest::newRow("spaces are not trimmed") << " dark" << false;
        QTest::newRow("unknown") << "purple" << false;
        QTest::newRow("absent") << "<none>" << false;
    }
    void storedThemeIsReadExactly() {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        QHash<QString, QString> initial;
        if (stored != "<none>") {
            initial.insert("tallowmere.settings.theme", stored);
        }
        auto storage = std::make_shared<InMemoryLocalStorageService>(initial);
        ThemeCubit cubit(std::make_shared<ThemePreferenceRepositoryImpl>(storage));
        QCOMPARE(cubit.state().dark(), dark);
    }

    void storedLocaleIsTrimmed_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("arabic");
        // Unlike the theme, the stored locale is trimmed first, but matching is still
        // case-sensitive.
        QTest::newRow("ar with spaces") << "  ar " << true;
        QTest::newRow("upper-case AR") << "AR" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absent") << "<none>" << false;
    }
    void storedLocaleIsTrimmed() {
        QFETCH(QString, stored);
        QFETCH(bool, arabic);
        QHash<QString, QString> initial;
        if (stored != "<none>") {
            initial.insert("tallowmere.settings.locale", stored);
        }
        auto storage = std::make_shared<InMemoryLocalStorageService>(initial);
        LocaleCubit cubit(std::make_shared<LocalePreferenceRepositoryImpl>(storage));
        // rightToLeft is the visible sign that the stored code parsed as Arabic.
        QCOMPARE(cubit.state().rightToLeft(), arabic);
    }

    void choiceIsShownThenSavedAndSameChoiceWritesNothing() {
        auto storage = std::make_shared<InMemoryLocalStorageService>();
        ThemeCubit theme(std::make_shared<ThemePreferenceRepositoryImpl>(storage));
        QSignalSpy spy(&theme, &ThemeCubit::stateChanged);
        // A real change emits once and saves the value as "dark".
        runTask(theme.setTheme(AppThemePreference::dark));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(storage->getString("tallowmere.settings.theme").value_or(""), "dark");

        // With the key removed, choosing the same theme again emits nothing and writes nothing.
        // This shows that an unchanged choice is skipped rather than saved again.
        storage->remove("tallowmere.settings.theme");
        runTask(theme.setTheme(AppThemePreference::dark));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!storage->getString("tallowmere.settings.theme").has_value());

        LocaleCubit locale(std::make_shared<LocalePreferenceRepositoryImpl>(storage));
        runTask(locale.setLocale(SupportedLocale::ar));
        QCOMPARE(storage->getString("tallowmere.settings.locale").value_or(""), "ar");
        // A new holder over the same store starts in the saved language.
        LocaleCubit again(std::make_shared<LocalePreferenceRepositoryImpl>(storage));
        QVERIFY(again.state().rightToLeft());
    }

    void failedWriteKeepsChoiceForThisRun() {
        auto storage = std::make_shared<InMemoryLocalStorageService>();
        // Every write now fails, yet the chosen theme still holds in the cubit's state.
        storage->setFailWrites(true);
        ThemeCubit theme(std::make_shared<ThemePreferenceRepositoryImpl>(storage));
        runTask(theme.setTheme(AppThemePreference::dark));
        QVERIFY(theme.state().dark());
    }
};

QTEST_GUILESS_MAIN(TestThemeLocaleCubits)
#include "tst_theme_locale_cubits.moc"
