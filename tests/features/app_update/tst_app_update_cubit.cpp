/*
 * Tests AppUpdateCubit on its own. ScriptedCheck stands in for the update check, and the
 * ExternalLauncherService gets a callback that records each URL handed to it and answers with
 * m_systemAnswer. init builds a fresh check, cubit and record before every test. The tests cover
 * the move from Checking to Available, NotRequired or Handled, the cubit publishing nothing after
 * close, the second check of a download link before it reaches the launcher along with the log
 * line it leaves, and the prompt text in English and Arabic.
 */
#include "core/services/external_launcher_service.h"
#include "features/app_update/domain/usecases/check_for_update_usecase.h"
#include "features/app_update/presentation/app_update_cubit.h"
#include "features/auth/app_logger_capture.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Answers with a prepared result once `release()` is called, counting the calls.
class ScriptedCheck : public CheckForUpdateUseCase {
public:
    // call() is overridden below and never uses what the base was given.
    ScriptedCheck()
        : CheckForUpdateUseCase(nullptr) {}

    // Counts the call, then polls every 5 ms until the test releases it, so a test can hold the
    // cubit in Checking for as long as it needs.
    QCoro::Task<ApiResult<AppUpdateCheck>> call() override {
        ++calls;
        while (!released) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        // Set once the wait is over, so a test can wait for the answer itself rather than for a
        // state change.
        answered = true;
        co_return result;
    }

    int calls = 0;
    // Released by default, so tests that do not hold the check get their answer without waiting.
    bool released = true;
    bool answered = false;
    ApiResult<AppUpdateCheck> result = ApiResult<AppUpdateCheck>::success({});
};

// Builds a result offering 1.3.0 over an installed 1.2.0, with or without a download link.
AppUpdateCheck update(std::optional<QString> link) {
    return AppUpdateCheck{.updateAvailable = true,
                          .installedVersion = QStringLiteral("1.2.0"),
                          .availableVersion = QStringLiteral("1.3.0"),
                          .downloadUrl = std::move(link)};
}

} // namespace

class TestAppUpdateCubit : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedCheck> m_check;
    QList<QUrl> m_opened;
    bool m_systemAnswer = true;
    std::unique_ptr<AppUpdateCubit> m_cubit;

    [[nodiscard]] AppUpdateStatus::Kind kind() const { return m_cubit->state().kind; }

private Q_SLOTS:
    void init() {
        m_check = std::make_shared<ScriptedCheck>();
        m_opened.clear();
        m_systemAnswer = true;
        // The launcher records each URL it is given and answers as the current test has set.
        m_cubit = std::make_unique<AppUpdateCubit>(
            m_check, std::make_shared<ExternalLauncherService>([this](const QUrl& url) {
                m_opened.append(url);
                return m_systemAnswer;
            }));
    }

    void checksOncePerRun() {
        // Holds the check so that it is still running when startCheck is called again.
        m_check->released = false;
        m_check->result = ApiResult<AppUpdateCheck>::success(update(QStringLiteral("https://d/x")));
        QSignalSpy changes(m_cubit.get(), &AppUpdateCubit::stateChanged);
        m_cubit->startCheck();
        QCOMPARE(kind(), AppUpdateStatus::Kind::Checking);
        // A second start during the check does not call the check again.
        m_cubit->startCheck(); // while checking
        m_check->released = true;
        QTRY_COMPARE(kind(), AppUpdateStatus::Kind::Available);
        QCOMPARE(m_cubit->state().installedVersion, QStringLiteral("1.2.0"));
        QCOMPARE(m_cubit->state().availableVersion, QStringLiteral("1.3.0"));
        QCOMPARE(m_cubit->state().downloadUrl, std::optional<QString>("https://d/x"));
        m_cubit->markPromptHandled();
        QCOMPARE(kind(), AppUpdateStatus::Kind::Handled);
        // Once the prompt is handled, a further start is ignored too, which leaves one call in
        // all.
        m_cubit->startCheck(); // after the prompt
        QCOMPARE(m_check->calls, 1);
        QCOMPARE(kind(), AppUpdateStatus::Kind::Handled);
        // Three changes: Checking, then Available, then Handled. The ignored starts emit nothing.
        QCOMPARE(changes.count(), 3);
    }

    void noUpdateOrFailureEndsQuietly_data() {
        QTest::addColumn<bool>("failed");
        QTest::newRow("up to date") << false;
        QTest::newRow("failed") << true;
    }
    void noUpdateOrFailureEndsQuietly() {
        QFETCH(bool, failed);
        // A failure and an up-to-date answer both end quietly in NotRequired.
        m_check->result = failed ? ApiResult<AppUpdateCheck>::failure(
                                       Failure(QStringLiteral("down"), FailureKind::server, 500))
                                 : ApiResult<AppUpdateCheck>::success({});
        m_cubit->startCheck();
        QTRY_COMPARE(kind(), AppUpdateStatus::Kind::NotRequired);
        // Only a shown prompt can be handled.
        m_cubit->markPromptHandled();
        QCOMPARE(kind(), AppUpdateStatus::Kind::NotRequired);
    }

    void closedDuringCheckPublishesNothing() {
        m_check->released = false;
        m_check->result = ApiResult<AppUpdateCheck>::success(update(std::nullopt));
        m_cubit->startCheck();
        // The cubit is closed while the check is held. The spy is made afterwards, so it counts
        // only what follows the close.
        m_cubit->close();
        QSignalSpy changes(m_cubit.get(), &AppUpdateCubit::stateChanged);
        m_check->released = true;
        QTRY_VERIFY(m_check->answered);
        // Lets any queued emission arrive before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 0);
        // The state stays as it was at the moment of closing.
        QCOMPARE(kind(), AppUpdateStatus::Kind::Checking);
    }

    // The link is checked again before it is handed on, and only its safe form is ever logged.
    void openDownloadLinkChecksAgain_data() {
        // Each row gives the link, the launcher's answer, whether the link should reach the
        // launcher, and the expected log line. The logged form drops the query and any user name
        // and password.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("systemAnswer");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<QString>("logLine"); // "" for none
        QTest::newRow("https") << "https://dl.example/setup.exe" << true << true << "";
        QTest::newRow("system refuses, query not logged")
            << "https://dl.example/setup.exe?token=s3cret" << false << true
            << "WARN [APP_UPDATE/cubit] update link failed to open: https://dl.example/setup.exe";
        QTest::newRow("javascript")
            << "javascript:alert(1)" << true << false
            << "WARN [APP_UPDATE/cubit] update link failed to open: javascript:alert(1)";
        QTest::newRow("file") << "file:///tmp/setup.exe" << true << false
                              << "WARN [APP_UPDATE/cubit] update link failed to open: "
                                 "file:///tmp/setup.exe";
        QTest::newRow("plain http to another host")
            << "http://dl.example/setup.exe" << true << false
            << "WARN [APP_UPDATE/cubit] update link failed to open: http://dl.example/setup.exe";
        QTest::newRow("credentials never logged")
            << "https://me:pw@dl.example/x" << true << false
            << "WARN [APP_UPDATE/cubit] update link failed to open: https://dl.example/x";
    }
    void openDownloadLinkChecksAgain() {
        QFETCH(QString, url);
        QFETCH(bool, systemAnswer);
        QFETCH(bool, handedOver);
        QFETCH(QString, logLine);
        m_systemAnswer = systemAnswer;
        LogCapture log;
        // runTask waits for the coroutine to finish.
        const bool opened = runTask(m_cubit->openDownloadLink(url));
        // True only when the link passed the check and the launcher accepted it. A link that fails
        // the check never reaches the launcher.
        QCOMPARE(opened, handedOver && systemAnswer);
        QCOMPARE(m_opened.size(), handedOver ? 1 : 0);
        // One warning when the link fails the check or the launcher refuses it, and none when it
        // opens.
        QCOMPARE(log.lines, logLine.isEmpty() ? QStringList() : QStringList{logLine});
    }

    void promptMessageInBothLanguages() {
        AppUpdateState state{.kind = AppUpdateStatus::Kind::Available,
                             .installedVersion = QStringLiteral("1.2.0"),
                             .availableVersion = QStringLiteral("1.3.0"),
                             .downloadUrl = QStringLiteral("https://d/x")};
        QCOMPARE(AppUpdateCubit::promptMessage(state, SupportedLocale::en),
                 QStringLiteral("A new version of the app is available.\n\n"
                                "Installed version: 1.2.0\nAvailable version: 1.3.0"));
        QCOMPARE(AppUpdateCubit::promptMessage(state, SupportedLocale::ar),
                 QStringLiteral("نسخة جديدة من التطبيق متاحة.\n\n"
                                "النسخة المثبّتة: 1.2.0\nالنسخة المتاحة: 1.3.0"));
        // Without a link, the message keeps the versions and ends with a note that the link is not
        // available.
        state.downloadUrl.reset();
        QVERIFY(AppUpdateCubit::promptMessage(state, SupportedLocale::en)
                    .endsWith(QStringLiteral("Available version: 1.3.0\n\nThe download link is not "
                                             "available right now. Please try again later.")));
        QVERIFY(AppUpdateCubit::promptMessage(state, SupportedLocale::ar)
                    .endsWith(QStringLiteral("\n\nرابط تنزيل التحديث غير متاح حاليًا. يُرجى "
                                             "المحاولة لاحقًا.")));
    }
};

QTEST_GUILESS_MAIN(TestAppUpdateCubit)
#include "tst_app_update_cubit.moc"
