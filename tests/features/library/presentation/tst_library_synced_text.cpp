/*
 * Checks librarySyncedText, which turns the time since the last sync into the library's "Last
 * synced" line for a locale. The data rows cover each unit, a clock set back, and Arabic plural
 * forms with Arabic digits. Each row is measured back from one fixed instant, so a row's result
 * depends only on its gap.
 */
#include "features/library/presentation/cubit/library_synced_text.h"

#include <QTest>

// The library's "Last synced" line: plural forms and digits of the interface language.
class TestLibrarySyncedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data() {
        QTest::addColumn<SupportedLocale>("locale");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        const auto en = SupportedLocale::en;
        const auto ar = SupportedLocale::ar;
        QTest::newRow("en now") << en << qint64(20) << "Last synced just now";
        QTest::newRow("en minutes") << en << qint64(5 * 60) << "Last synced 5m ago";
        // The extra 59 seconds do not round 3 h up, and 49 h gives 2d, so whole units are
        // truncated.
        QTest::newRow("en hours") << en << qint64(3 * 3600 + 59) << "Last synced 3h ago";
        QTest::newRow("en days") << en << qint64(49 * 3600) << "Last synced 2d ago";
        // A sync time ten minutes in the future still reads as just now.
        QTest::newRow("clock set back") << en << qint64(-600) << "Last synced just now";
        QTest::newRow("ar one minute") << ar << qint64(60) << "آخر مزامنة منذ دقيقة";
        QTest::newRow("ar two hours") << ar << qint64(2 * 3600) << "آخر مزامنة منذ ساعتين";
        QTest::newRow("ar five minutes, Arabic digits")
            << ar << qint64(5 * 60) << "آخر مزامنة منذ ٥ دقائق";
        QTest::newRow("ar eleven days") << ar << qint64(11 * 86400) << "آخر مزامنة منذ ١١ يومًا";
    }
    void text() {
        QFETCH(SupportedLocale, locale);
        QFETCH(qint64, secondsAgo);
        // A fixed instant rather than the current time, so no row can cross a unit boundary while
        // the test runs.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        QTEST(librarySyncedText(now.addSecs(-secondsAgo), now, locale), "expected");
    }

    void neverSyncedShowsNothing() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(librarySyncedText(std::nullopt, now, SupportedLocale::en).isEmpty());
        // An invalid QDateTime is treated the same as no value at all.
        QVERIFY(librarySyncedText(QDateTime(), now, SupportedLocale::ar).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLibrarySyncedText)
#include "tst_library_synced_text.moc"
