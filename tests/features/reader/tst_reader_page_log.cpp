/*
 * Tests ReaderPageLog, which turns text coming from a reader page into single log lines and limits
 * how much a page may write. escaped makes control and separator characters visible as escapes,
 * doubles backslashes and cuts long text with an ellipsis. A ReaderPageLog is built from a clock
 * function and a line sink, plus limits passed by the tests. Writes beyond those limits are
 * counted, and a notice line is written in their place.
 */
#include "features/reader/presentation/reader_page_log.h"

#include <QTest>

// What a page sends to the log is written as data and cannot flood it.
class TestReaderPageLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageTextStaysOnOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << QStringLiteral("ready") << QStringLiteral("ready");
        // CR and LF become the literal escapes \r and \n, so a page cannot start a fake log line
        // with its own time and tag.
        QTest::newRow("forged line") << QStringLiteral("x\n12:00:00 [W] [Reader] forged\r")
                                     << QStringLiteral("x\\n12:00:00 [W] [Reader] forged\\r");
        // The input has a real backslash followed by n. Doubling the backslash logs it as a\\nb,
        // which cannot be mistaken for an escaped newline.
        QTest::newRow("backslash is doubled, so an escape cannot be faked")
            << QStringLiteral("a\\nb") << QStringLiteral("a\\\\nb");
        QTest::newRow("other controls and separators")
            << QStringLiteral("a\tb") + QChar(0x1b) + QChar(0x2028) + QChar(0x85)
            << QStringLiteral("a\\tb\\u001b\\u2028\\u0085");
        // Non-ASCII letters are not escaped.
        QTest::newRow("arabic stays readable") << QStringLiteral("صفحة") << QStringLiteral("صفحة");
    }
    void pageTextStaysOnOneLine() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(ReaderPageLog::escaped(text), logged);
    }

    void longTextIsCut() {
        const QString logged = ReaderPageLog::escaped(QString(5000, QLatin1Char('a')));
        // 5000 characters come back as maxTextLength characters plus one ellipsis character.
        QCOMPARE(logged.size(), ReaderPageLog::maxTextLength + 1);
        QVERIFY(logged.endsWith(QStringLiteral("…")));
    }

    void aFloodIsCountedNotWritten() {
        qint64 now = 0;
        QStringList lines;
        // Here 3 lines are allowed per 1000 ms window, and time only moves when the test sets now.
        ReaderPageLog log([&now] { return now; }, [&lines](const QString& l) { lines << l; }, 3,
                          1000);
        for (int i = 0; i < 100; ++i) {
            log.write(QStringLiteral("Console: "), QString::number(i));
        }
        QCOMPARE(lines, (QStringList{QStringLiteral("Console: 0"), QStringLiteral("Console: 1"),
                                     QStringLiteral("Console: 2")}));
        // 999 is still inside the window that opened at 0, so this line is held back as well.
        now = 999;
        log.write(QStringLiteral("Console: "), QStringLiteral("still held"));
        QCOMPARE(lines.size(), 3);
        // Once the window has passed, the count of what was held back comes first.
        now = 1000;
        log.write(QStringLiteral("Console: "), QStringLiteral("again"));
        // 97 lines were held back in the loop plus 1 at 999, giving 98.
        QCOMPARE(lines.mid(3), (QStringList{QStringLiteral("98 page log lines were not written"),
                                            QStringLiteral("Console: again")}));
    }

    // A page that keeps writing within the rate still cannot fill the log over a long read.
    void aPageHasATotalBudget() {
        qint64 now = 0;
        QStringList lines;
        // A rate of 1000 lines per window is never reached here; the last argument caps the
        // characters written in total at 200.
        ReaderPageLog log([&now] { return now; }, [&lines](const QString& l) { lines << l; }, 1000,
                          1000, 200);
        const QString text(40, QLatin1Char('x'));
        for (int i = 0; i < 1000; ++i) {
            now += 1000;
            log.write(QStringLiteral("Console: "), text);
        }
        qsizetype total = 0;
        for (const QString& line : lines) {
            total += line.size();
        }
        const qsizetype perLine = QStringLiteral("Console: ").size() + text.size();
        // Each line is 9 + 40 = 49 characters, so 200 / 49 = 4 lines fit, plus the one notice
        // line: 5 lines.
        QCOMPARE(lines.size(), int(200 / perLine) + 1);
        QVERIFY(lines.last().contains(QStringLiteral("wrote too much")));
        // Only the content lines count against the budget; the notice line is left out of the
        // total.
        QVERIFY(total - lines.last().size() <= 200);
    }
};

QTEST_GUILESS_MAIN(TestReaderPageLog)
#include "tst_reader_page_log.moc"
