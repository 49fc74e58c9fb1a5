/*
 * Checks that the diagnostic log hooks send Qt messages, AppLogger calls, UI errors, failed
 * unawaited tasks and uncaught exceptions into logs/app.log under a support directory. Before each
 * case, init opens a DiagnosticLogService in a fresh directory and installs the hooks with version
 * "1.4.2". After each case, cleanup removes them, so no case sees another's lines. The helpers
 * read the file back and keep the text after the timestamp, so each check compares "[LEVEL]
 * message" strings. The same binary also runs as a child process: when main sees the uncaught
 * flag, it installs the hooks and throws, and the parent then checks both the crash and the logged
 * line.
 */
#include "core/services/diagnostics/diagnostic_log_service.h"
#include "core/utils/app_logger.h"
#include "core/utils/diagnostic_log_hooks.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/log_categories.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// main looks for this flag in argv[1] to act as the child. The child's support directory is taken
// from argv[2].
const char* const uncaughtChildFlag = "--throw-uncaught";

// Uses the default size limit, a fixed support directory and the system clock. runTask waits for
// open() to finish, so hooks installed right after this call write into a log that is already
// open.
std::shared_ptr<DiagnosticLogService> openLog(const QString& supportDir) {
    auto log = std::make_shared<DiagnosticLogService>(
        DiagnosticLogService::defaultSizeLimit, [supportDir] { return supportDir; },
        [] { return std::chrono::system_clock::now(); });
    runTask(log->open());
    return log;
}

// Returns an empty list when the file is missing or cannot be opened. A count check then reports 0
// instead of failing on the open.
QStringList logLines(const QString& supportDir) {
    QFile file(QDir(supportDir).filePath(QStringLiteral("logs/app.log")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Strips the timestamp: "[LEVEL] message".
QStringList entries(const QString& supportDir) {
    QStringList result;
    for (const QString& line : logLines(supportDir)) {
        // section(' ', 1) keeps everything after the first space, so the timestamp must be a
        // single token with no spaces.
        result << line.section(QLatin1Char(' '), 1);
    }
    return result;
}

// The QCoreApplication must exist before the hooks are installed. The throw escapes main, which
// the parent expects to end as a crash exit.
int runUncaughtChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    installDiagnosticLogHooks(openLog(QString::fromLocal8Bit(argv[2])), QStringLiteral("9.9.9"));
    throw std::runtime_error("boom from the child");
}

} // namespace

class TestDiagnosticLogHooks : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // A counter shared across cases, so each case gets its own subdirectory: case1, case2 and so
    // on.
    int m_case = 0;
    QString m_support;

private slots:
    void init() {
        // The pre-increment makes the first case use "case1".
        m_support = m_dir.filePath(QStringLiteral("case%1").arg(++m_case));
        installDiagnosticLogHooks(openLog(m_support), QStringLiteral("1.4.2"));
    }
    void cleanup() { uninstallDiagnosticLogHooks(); }

    void sessionStartLine() {
        const QStringList lines = entries(m_support);
        // Right after init only the session start line exists. The other cases drop it with
        // mid(1).
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0],
                 QStringLiteral("[INFO] ") + diagnosticSessionStartLine(QStringLiteral("1.4.2")));
        // Checks the line's shape: escaped version dots, a token, a second token that may be
        // empty, then a CPU count.
        QVERIFY(QRegularExpression(
                    QStringLiteral("^--- session start: app 1\\.4\\.2, \\S+ \\S*, \\d+ CPUs$"))
                    .match(diagnosticSessionStartLine(QStringLiteral("1.4.2")))
                    .hasMatch());
    }

    void qtMessagesReachTheLog() {
        // Each area's category is written with the area's tag.
        qCDebug(lcDownloads, "started %d", 7);
        qCInfo(lcReader) << "page" << 3;
        qCWarning(lcStorage, "write failed");
        qCritical("qrc:/qt/qml/Main.qml:12: TypeError: x is undefined");
        // Following the expected lines, qCDebug output is written as [INFO]. The uncategorised
        // qCritical line has no area tag.
        const QStringList lines = entries(m_support).mid(1);
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("[INFO] [BookDownload] started 7"),
                              QStringLiteral("[INFO] [Reader] page 3"),
                              QStringLiteral("[WARN] [LocalStorage] write failed"),
                              QStringLiteral(
                                  "[ERROR] qrc:/qt/qml/Main.qml:12: TypeError: x is undefined")}));
    }

    void appLoggerWritesThroughTheHook() {
        AppLogger::d(QStringLiteral("debug detail"), QStringLiteral("AUTH/offline"));
        AppLogger::i(QStringLiteral("info detail"), QStringLiteral("AUTH/offline"));
        AppLogger::w(QStringLiteral("offline sign-in"), QStringLiteral("AUTH/offline"));
        AppLogger::e(QStringLiteral("settings failed"), QStringLiteral("500"), {},
                     QStringLiteral("APP_UPDATE/repo"));
        // Only the w and e calls appear. e appends its code as "error=500", and the d and i calls
        // add no lines.
        const QStringList lines = entries(m_support).mid(1);
        QCOMPARE(
            lines,
            (QStringList{QStringLiteral("[WARN] [AUTH/offline] offline sign-in"),
                         QStringLiteral("[ERROR] [APP_UPDATE/repo] settings failed error=500")}));
    }

    void redactedBodiesKeepSecretsOut() {
        // The email is expected to survive redaction; the password, code and token are not.
        Json body = Json::object();
        body["email"] = "student@example.org";
        body["password"] = "hunter2-secret";
        body["code"] = "918273";
        body["token"] = "bearer-abc-secret";
        const QString dumped = QString::fromStdString(AppLogger::redact(body).dump());
        AppLogger::w(QStringLiteral("login body ") + dumped, QStringLiteral("AUTH/repo"));
        qDebug().noquote() << "[Api] POST /api/auth/login" << dumped;

        QFile file(QDir(m_support).filePath(QStringLiteral("logs/app.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The email being present shows the lines were written, so the secret checks below cannot
        // pass on an empty file.
        QVERIFY(text.contains("student@example.org"));
        for (const char* secret : {"hunter2-secret", "918273", "bearer-abc-secret"}) {
            QVERIFY2(!text.contains(secret), secret);
        }
    }

    // QML errors and what work nobody awaits throws reach the log as errors, once each.
    void uiErrorsAndUnawaitedWorkAreLogged() {
        logUiError(QStringLiteral("qrc:/qt/qml/Main.qml:12: TypeError: x is undefined"));
        // The task sleeps first, so the throw happens in the event loop after fireAndForget has
        // returned.
        fireAndForget(
            []() -> QCoro::Task<> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                throw std::runtime_error("store locked");
            }(),
            QStringLiteral("AUTH/cubit"), QStringLiteral("continue offline"));
        // A task that succeeds adds nothing to the log.
        fireAndForget([]() -> QCoro::Task<int> { co_return 1; }(), QStringLiteral("AUTH/cubit"),
                      QStringLiteral("never fails"));
        // QTRY polls until the late failure arrives. The 3 lines are the start line, the UI error
        // and the task error.
        QTRY_COMPARE(entries(m_support).size(), 3);
        QCOMPARE(entries(m_support).mid(1),
                 (QStringList{
                     QStringLiteral(
                         "[ERROR] UI error: qrc:/qt/qml/Main.qml:12: TypeError: x is undefined"),
                     QStringLiteral(
                         "[ERROR] [AUTH/cubit] continue offline failed error=store locked")}));
    }

    void uninstallStopsLogging() {
        // cleanup calls uninstall again after this case.
        uninstallDiagnosticLogHooks();
        qWarning("[Test] after uninstall");
        AppLogger::w(QStringLiteral("after uninstall"), QStringLiteral("AUTH/repo"));
        // Only the session start line remains.
        QCOMPARE(entries(m_support).size(), 1);
    }

    // The uncaught error is logged once, and the process still ends as an unhandled error would.
    void uncaughtErrorIsLoggedAndStillFatal() {
        // Uses its own directory, apart from the caseN folders.
        const QString support = m_dir.filePath(QStringLiteral("uncaught"));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(uncaughtChildFlag), support});
        // Waits up to 30 seconds for the child to finish.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(child.readAllStandardError().contains("boom from the child"));
        const QStringList lines = entries(support);
        // The filter shows "Uncaught error" was logged exactly once.
        QCOMPARE(lines.filter(QStringLiteral("Uncaught error")),
                 QStringList{QStringLiteral("[ERROR] Uncaught error: boom from the child")});
    }
};

int main(int argc, char** argv) {
    // argc >= 3 makes sure argv[2], the support directory, exists.
    if (argc >= 3 && qstrcmp(argv[1], uncaughtChildFlag) == 0) {
        return runUncaughtChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestDiagnosticLogHooks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diagnostic_log_hooks.moc"
