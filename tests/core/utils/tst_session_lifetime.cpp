/*
 * Tests SessionLifetime: calendar month arithmetic on local times, expiry set three months after
 * creation, and the text form used for storage. Each parse checks both the round trip and what
 * happens with looser or invalid text.
 */
#include "core/utils/session_lifetime.h"

#include <QTest>

class TestSessionLifetime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addMonths_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDateTime>("expected");
        // Builds local times, defaulting to 10:00:00.000.
        const auto at = [](int y, int m, int d, int h = 10, int min = 0, int ms = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, 0, ms), Qt::LocalTime);
        };
        QTest::newRow("plain") << at(2025, 1, 15, 8, 30) << 3 << at(2025, 4, 15, 8, 30);
        // The day is clamped to the last day of the target month. Nov 30 plus 3 months gives Feb
        // 28 in 2026, but Feb 29 in leap year 2024. The time of day is kept.
        QTest::newRow("clamped to February") << at(2025, 11, 30) << 3 << at(2026, 2, 28);
        QTest::newRow("leap February") << at(2023, 11, 30) << 3 << at(2024, 2, 29);
        QTest::newRow("31 January to 30 April")
            << at(2025, 1, 31, 23, 59, 999) << 3 << at(2025, 4, 30, 23, 59, 999);
        QTest::newRow("across the year") << at(2025, 12, 31) << 3 << at(2026, 3, 31);
        QTest::newRow("October to January") << at(2025, 10, 31) << 3 << at(2026, 1, 31);
        QTest::newRow("twelve months") << at(2024, 2, 29) << 12 << at(2025, 2, 28);
        // Negative counts move backwards, across year boundaries too.
        QTest::newRow("back across January") << at(2025, 1, 31) << -1 << at(2024, 12, 31);
        QTest::newRow("back a year and a month") << at(2025, 1, 15) << -13 << at(2023, 12, 15);
    }
    void addMonths() {
        QFETCH(QDateTime, from);
        QFETCH(int, count);
        QFETCH(QDateTime, expected);
        QCOMPARE(SessionLifetime::addMonths(from, count), expected);
    }

    void expiryIsInclusive() {
        const QDateTime created(QDate(2025, 1, 15), QTime(8, 30, 0, 123), Qt::LocalTime);
        // As compared here, expiry is three months on to the millisecond. From that instant on the
        // session counts as expired, and one millisecond earlier it does not.
        const QDateTime expiry = SessionLifetime::expiryOf(created);
        QCOMPARE(expiry, QDateTime(QDate(2025, 4, 15), QTime(8, 30, 0, 123), Qt::LocalTime));
        QVERIFY(!SessionLifetime::isExpired(created, expiry.addMSecs(-1)));
        QVERIFY(SessionLifetime::isExpired(created, expiry));
        QVERIFY(SessionLifetime::isExpired(created, expiry.addDays(1)));
        QVERIFY(!SessionLifetime::isExpired(created, created));
    }

    void storageText() {
        const QDateTime time(QDate(2025, 1, 31), QTime(10, 20, 30, 123), Qt::LocalTime);
        // Six fractional digits, with milliseconds padded by "000".
        QCOMPARE(SessionLifetime::toStorageText(time),
                 QStringLiteral("2025-01-31T10:20:30.123000"));
        QCOMPARE(SessionLifetime::parseStorageText(SessionLifetime::toStorageText(time)), time);
        // Earlier writers kept microseconds; they are read to the millisecond.
        QCOMPARE(SessionLifetime::parseStorageText("2025-01-31T10:20:30.123456"), time);
        // Text with no fraction reads as zero milliseconds.
        QCOMPARE(SessionLifetime::parseStorageText("2025-01-31T10:20:30"), time.addMSecs(-123));
        // A "Z" time comes back in local time but names the same UTC instant.
        const auto utc = SessionLifetime::parseStorageText("2025-01-31T10:20:30Z");
        QVERIFY(utc.has_value());
        QCOMPARE(utc->timeSpec(), Qt::LocalTime);
        QCOMPARE(utc->toUTC(), QDateTime(QDate(2025, 1, 31), QTime(10, 20, 30), Qt::UTC));
        QVERIFY(!SessionLifetime::parseStorageText("yesterday").has_value());
        QVERIFY(!SessionLifetime::parseStorageText("").has_value());
        // Impossible calendar dates such as 30 February are rejected.
        QVERIFY(!SessionLifetime::parseStorageText("2025-02-30T10:00:00").has_value());
    }
};

QTEST_GUILESS_MAIN(TestSessionLifetime)
#include "tst_session_lifetime.moc"
