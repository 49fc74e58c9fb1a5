/*
 * Tests the diagnostic log's line format, size-based rotation into a single older generation,
 * entries larger than the limit, a support folder that cannot be created, and writes from several
 * threads. Every log is built through openLog with a clock frozen at fixedTime. Because every line
 * then carries the same timestamp, expected file contents can be computed byte for byte with
 * expectedLine. Each case writes into its own numbered subfolder of one temporary folder.
 */
#include "core/services/diagnostics/diagnostic_log_service.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

namespace {

using TimePoint = std::chrono::system_clock::time_point;

// 2025-03-01 14:05:09 UTC plus 123456 microseconds.
const TimePoint fixedTime =
    TimePoint(std::chrono::seconds(1740837909) + std::chrono::microseconds(123456));

// Returns an empty array when the file cannot be opened, so a missing generation compares as
// empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The log is opened before it is returned; runTask waits for the open task to finish.
std::unique_ptr<DiagnosticLogService> openLog(const QString& supportDir, qint64 limit) {
    auto log = std::make_unique<DiagnosticLogService>(
        limit, [supportDir] { return supportDir; }, [] { return fixedTime; });
    runTask(log->open());
    return log;
}

// An entry is the timestamp, the level in brackets, the message and one newline, encoded as UTF-8;
// the message is neither split nor escaped.
QByteArray expectedLine(const QString& message, const QString& level = QStringLiteral("INFO")) {
    return (DiagnosticLogService::formatTimestamp(fixedTime) + QStringLiteral(" [") + level +
            QStringLiteral("] ") + message + QLatin1Char('\n'))
        .toUtf8();
}

// A message that makes the whole line exactly `length` bytes.
QString messageForLineLength(qsizetype length) {
    // The overhead is a 26-character timestamp, " [INFO] " and the newline, which is 35 bytes, so
    // a length of 50 gives 15 'm' characters. This count holds only for INFO lines.
    const qsizetype overhead = expectedLine(QString()).size();
    return QString(length - overhead, QLatin1Char('m'));
}

} // namespace

class TestDiagnosticLogService : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_case = 0;

    QString freshSupportDir() {
        // The counter gives every call, each data row included, its own caseN folder.
        const QString dir = m_dir.filePath(QStringLiteral("case%1").arg(++m_case));
        QDir().mkpath(dir);
        return dir;
    }

private slots:
    void lineFormat() {
        // The stamp is the local date and time to the second, then six digits of microseconds,
        // zero-padded when there are none.
        const QString stamp = DiagnosticLogService::formatTimestamp(fixedTime);
        QCOMPARE(stamp, QDateTime::fromSecsSinceEpoch(1740837909)
                                .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                            QStringLiteral(".123456"));
        QCOMPARE(DiagnosticLogService::formatTimestamp(TimePoint(std::chrono::seconds(1740837909))),
                 stamp.left(19) + QStringLiteral(".000000"));

        const QString support = freshSupportDir();
        auto log = openLog(support, DiagnosticLogService::defaultSizeLimit);
        QVERIFY(log->isOpen());
        const QString path = QDir(support).filePath(QStringLiteral("logs/app.log"));
        QCOMPARE(log->path(), path);
        log->write(QStringLiteral("first"));
        // A message containing a newline is still written as one entry exactly as given, and é is
        // stored as UTF-8.
        log->write(QStringLiteral("two\nlines \u00e9"), QStringLiteral("WARN"));
        QCOMPARE(readAll(path),
                 expectedLine(QStringLiteral("first")) +
                     expectedLine(QStringLiteral("two\nlines \u00e9"), QStringLiteral("WARN")));
    }

    // With a 50-byte line, the file rotates only when its size plus the line would exceed the
    // limit. Being 46 or 49 bytes short overflows by 4 or 1 byte, while being 50 short fills the
    // file exactly and it stays.
    void rotation_data() {
        QTest::addColumn<qint64>("bytesShort");
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<bool>("rotates");
        // The file is `bytesShort` below 1 MiB when the line arrives.
        QTest::newRow("line 4 bytes longer than the room") << qint64(46) << 50 << true;
        QTest::newRow("line one byte too long") << qint64(49) << 50 << true;
        QTest::newRow("line fills the file exactly") << qint64(50) << 50 << false;
        QTest::newRow("line shorter than the room") << qint64(60) << 50 << false;
    }

    void rotation() {
        QFETCH(qint64, bytesShort);
        QFETCH(int, lineLength);
        QFETCH(bool, rotates);
        const QString support = freshSupportDir();
        const QString logs = QDir(support).filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(logs));
        const QString current = QDir(logs).filePath(QStringLiteral("app.log"));
        const QString previous = current + QStringLiteral(".1");
        // Both generations exist beforehand so the test can tell whether the older one was
        // replaced.
        const QByteArray existing(DiagnosticLogService::defaultSizeLimit - bytesShort, 'x');
        writeFile(current, existing);
        writeFile(previous, "older generation\n");
        const QByteArray before = readAll(current);
        auto log = openLog(support, DiagnosticLogService::defaultSizeLimit);
        const QString message = messageForLineLength(lineLength);
        log->write(message);

        // On rotation the full file becomes app.log.1, replacing the older generation, and app.log
        // starts over with just the new line. Otherwise the line is appended. Either way exactly
        // two files remain.
        if (rotates) {
            QCOMPARE(readAll(previous), before);
            QCOMPARE(readAll(current), expectedLine(message));
        } else {
            QCOMPARE(readAll(previous), QByteArray("older generation\n"));
            QCOMPARE(readAll(current), before + expectedLine(message));
            QVERIFY(QFileInfo(current).size() <= DiagnosticLogService::defaultSizeLimit);
        }
        QCOMPARE(QDir(logs).entryList(QDir::Files).size(), 2);
    }

    void oversizedEntryIsWrittenWhole() {
        const QString support = freshSupportDir();
        // With a 200-byte limit, the 500-byte entry goes whole into the empty file. Then 500 + 60
        // exceeds 200, so the next write rotates. After that 60 + 700 rotates again and the first
        // entry is dropped.
        auto log = openLog(support, 200);
        const QString current = QDir(support).filePath(QStringLiteral("logs/app.log"));
        const QString previous = current + QStringLiteral(".1");

        // Into an empty file it goes directly: rotating would only swap in an empty generation.
        const QString huge = messageForLineLength(500);
        log->write(huge);
        QCOMPARE(readAll(current), expectedLine(huge));
        QVERIFY(!QFile::exists(previous));

        const QString small = messageForLineLength(60);
        log->write(small);
        QCOMPARE(readAll(previous), expectedLine(huge));
        QCOMPARE(readAll(current), expectedLine(small));

        const QString huge2 = messageForLineLength(700);
        log->write(huge2);
        QCOMPARE(readAll(previous), expectedLine(small));
        QCOMPARE(readAll(current), expectedLine(huge2));
    }

    void uncreatableFolderDisablesLog() {
        const QString root = freshSupportDir();
        // A plain file where the folder should go makes creating the logs folder fail.
        writeFile(QDir(root).filePath(QStringLiteral("not-a-folder")), "user file");
        const QString support = QDir(root).filePath(QStringLiteral("not-a-folder/support"));
        auto log = openLog(support, DiagnosticLogService::defaultSizeLimit);
        QVERIFY(!log->isOpen());
        QCOMPARE(log->path(), std::nullopt);
        log->write(QStringLiteral("goes nowhere"), QStringLiteral("ERROR"));
        runTask(log->open()); // no second attempt
        QVERIFY(!log->isOpen());
        // The blocking file is neither removed nor overwritten, and nothing is created beside it.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("not-a-folder")});
        QCOMPARE(readAll(QDir(root).filePath(QStringLiteral("not-a-folder"))),
                 QByteArray("user file"));

        // An empty support path also leaves the log closed, and writing to it does nothing.
        DiagnosticLogService noFolder(
            100, [] { return QString(); }, [] { return fixedTime; });
        runTask(noFolder.open());
        QVERIFY(!noFolder.isOpen());
        noFolder.write(QStringLiteral("nothing"));
    }

    // Qt may deliver messages from any thread: lines stay whole across rotations.
    void concurrentWritesStayWhole() {
        const QString support = freshSupportDir();
        // Four threads write 300 lines each against a 4096-byte limit, which forces many rotations
        // while the writes race.
        auto log = openLog(support, 4096);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Capturing log by reference holds because every thread is joined before the function
            // returns.
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 300; ++i) {
                    log->write(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) +
                               QString(t * 10, QLatin1Char('z')));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // Each line carries ten 'z' characters per thread number. A line merged with, or cut by,
        // another thread's write fails either the pattern or the count check.
        const QRegularExpression wholeLine(
            QStringLiteral("^\\S+ \\[INFO\\] thread (\\d) line \\d+ (z*)$"));
        const QString logs = QDir(support).filePath(QStringLiteral("logs/app.log"));
        int lines = 0;
        for (const QString& path : {logs, logs + QStringLiteral(".1")}) {
            const QString text = QString::fromUtf8(readAll(path));
            QVERIFY(text.endsWith(QLatin1Char('\n')));
            for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const auto match = wholeLine.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                QCOMPARE(match.captured(2).size(), match.captured(1).toInt() * 10);
                ++lines;
            }
            QVERIFY(QFileInfo(path).size() <= 4096);
        }
        QVERIFY(lines > 0);
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticLogService)

#include "tst_diagnostic_log_service.moc"
