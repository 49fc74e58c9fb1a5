/*
 * Runs the update check end to end: each case builds an AppUpdateRepositoryImpl over the real
 * settings datasource and API client aimed at a local platform server, primes the server with
 * settings or a fault, and then inspects the ApiResult and the lines AppLogger wrote. One server
 * lives for the whole class and is reset before every test, so settings and faults set by one case
 * never reach the next.
 */
#include "core/services/app_info_service.h"
#include "features/app_update/data/datasources/settings_remote_datasource.h"
#include "features/app_update/data/repositories/app_update_repository_impl.h"
#include "features/auth/app_logger_capture.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <QJsonObject>
#include <QTest>

#include <stdexcept>

namespace {

// A settings source that breaks in a way the API client never does.
class ThrowingSettings : public SettingsRemoteDatasource {
public:
    ThrowingSettings()
        : SettingsRemoteDatasource(nullptr) {}
    // Because the body contains a co_return this is a coroutine, so the throw is held in the
    // returned task and only surfaces when the repository awaits it.
    QCoro::Task<SettingsResponseModel> getSettings() override {
        throw std::runtime_error("boom");
        co_return SettingsResponseModel{};
    }
};

} // namespace

// The update check end to end through the real API client against the local platform server.
class TestAppUpdateRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<PlatformServerFixture> m_server;

    // Builds a fresh repository for each call, with the installed version handed to
    // AppInfoService, and runs the check to completion; the default 1.2.0 is older than the 9.0.0
    // most cases publish, so those checks find an update.
    ApiResult<AppUpdateCheck> check(const QString& installed = QStringLiteral("1.2.0")) {
        AppUpdateRepositoryImpl repository(
            std::make_shared<SettingsRemoteDatasource>(m_server->apiClient()),
            std::make_shared<AppInfoService>(installed));
        return runTask(repository.checkForUpdate());
    }

private Q_SLOTS:
    // Started once for all tests; if the server cannot start, the run stops here instead of
    // failing in every case.
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }
    // Clears the settings and faults left by the previous test.
    void init() { QVERIFY(m_server->reset()); }

    // Rows cover a plain newer release, equal versions, a pre-release of the installed version, a
    // leading V and build metadata that must still compare (V1.4 beats 1.3.2+45), and published or
    // installed values that cannot be read, which never count as an update.
    void comparesPublishedWithInstalled_data() {
        QTest::addColumn<QJsonValue>("published");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("available");
        QTest::newRow("newer") << QJsonValue("1.3.0") << "1.2.9" << true;
        QTest::newRow("same") << QJsonValue("1.3.0") << "1.3.0" << false;
        QTest::newRow("pre-release of the installed")
            << QJsonValue("1.3.0-beta") << "1.3.0" << false;
        QTest::newRow("loose forms") << QJsonValue("V1.4") << "1.3.2+45" << true;
        QTest::newRow("empty") << QJsonValue("") << "1.0.0" << false;
        QTest::newRow("not a version") << QJsonValue("latest") << "1.0.0" << false;
        QTest::newRow("a number") << QJsonValue(9) << "1.0.0" << false;
        QTest::newRow("installed unreadable") << QJsonValue("9.0.0") << "" << false;
    }
    // No row may log anything, even the unreadable ones, and a non-string published value is
    // reported as an empty availableVersion; only app_version is set here, yet a link is expected
    // exactly when an update is found.
    void comparesPublishedWithInstalled() {
        QFETCH(QJsonValue, published);
        QFETCH(QString, installed);
        QFETCH(bool, available);
        QVERIFY(m_server->setSettings({{"app_version", published}}));
        LogCapture log;
        const auto result = check(installed);
        QVERIFY(result.isSuccess());
        QCOMPARE(result.data().updateAvailable, available);
        QCOMPARE(result.data().installedVersion, installed);
        QCOMPARE(result.data().availableVersion, published.isString() ? published.toString() : "");
        // The link only travels with an update.
        QCOMPARE(result.data().downloadUrl.has_value(), available);
        QCOMPARE(log.lines, QStringList());
    }

    // The link leads to an installer: it must be a web link and must not travel over plain http
    // to another machine, where it could be swapped on the way.
    void keepsOnlySecureDownloadLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("kept"); // "-" for nothing
        // Surrounding spaces are trimmed before the check; plain http is kept only for the
        // loopback address, and links with another scheme, no host or an embedded user and
        // password are dropped.
        QTest::newRow("https, trimmed") << " https://dl.example/setup.exe "
                                        << "https://dl.example/setup.exe";
        QTest::newRow("http to loopback") << "http://127.0.0.1:9/setup.exe"
                                          << "http://127.0.0.1:9/setup.exe";
        QTest::newRow("http to another host") << "http://dl.example/setup.exe"
                                              << "-";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "-";
        QTest::newRow("file") << "file:///tmp/setup.exe"
                              << "-";
        QTest::newRow("no host") << "https:///setup.exe"
                                 << "-";
        QTest::newRow("credentials") << "https://u:p@dl.example/setup.exe"
                                     << "-";
    }
    // Publishing 9.0.0 against the default 1.2.0 makes every row an update, so the only thing that
    // varies is whether the link survives.
    void keepsOnlySecureDownloadLinks() {
        QFETCH(QString, link);
        QFETCH(QString, kept);
        QVERIFY(m_server->setSettings({{"app_version", "9.0.0"}, {"download_link", link}}));
        const auto result = check();
        QVERIFY(result.isSuccess());
        QVERIFY(result.data().updateAvailable);
        QCOMPARE(result.data().downloadUrl.value_or(QStringLiteral("-")), kept);
    }

    // The shape fault changes how the settings answer is laid out; the check must still read
    // version 9.0.0 and a link from it.
    void readsCamelCaseSettings() {
        QVERIFY(m_server->setSettings({{"app_version", "9.0.0"}}));
        QVERIFY(m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/settings"),
                                   {{"type", "shape"}, {"variant", "camel_case"}}));
        const auto result = check();
        QVERIFY(result.isSuccess());
        QVERIFY(result.data().updateAvailable);
        QCOMPARE(result.data().availableVersion, QStringLiteral("9.0.0"));
        QVERIFY(result.data().downloadUrl.has_value());
    }

    // Every failed check is one warning line and a failure; nothing is thrown.
    void failuresAreLoggedOnce_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("line");
        // This row fixes the line's order: the server's message first, then the status code.
        QTest::newRow("server error")
            << QJsonObject{{"type", "respond"}, {"status", 500}, {"body", "{\"message\":\"down\"}"}}
            << "WARN [APP_UPDATE/repo] update check skipped: down 500";
        QTest::newRow("malformed JSON")
            << QJsonObject{{"type", "respond"}, {"status", 200}, {"body", "{\"data\": {\"app_"}}
            << "WARN [APP_UPDATE/repo] update check skipped: The settings answer is not a JSON "
               "object.";
        // An HTML page answering the settings request is reported the same way as truncated JSON.
        QTest::newRow("sign-in page") << QJsonObject{{"type", "html"}}
                                      << "WARN [APP_UPDATE/repo] update check skipped: The "
                                         "settings answer is not a JSON object.";
        QTest::newRow("refused in band")
            << QJsonObject{{"type", "status_false"}, {"message", "Maintenance"}}
            << "WARN [APP_UPDATE/repo] update check skipped: Maintenance";
    }
    // Exactly one line must be logged, not one per layer the failure passes through.
    void failuresAreLoggedOnce() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, line);
        QVERIFY(m_server->setSettings({{"app_version", "9.0.0"}}));
        QVERIFY(m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/settings"), fault));
        LogCapture log;
        const auto result = check();
        QVERIFY(result.isFailure());
        QCOMPARE(log.lines, QStringList{line});
    }

    void offlineIsLoggedOnce() {
        // Stopping the server makes the request fail at the network level.
        m_server->stop();
        AppUpdateRepositoryImpl repository(
            std::make_shared<SettingsRemoteDatasource>(m_server->apiClient()),
            std::make_shared<AppInfoService>(QStringLiteral("1.0.0")));
        LogCapture log;
        const auto result = runTask(repository.checkForUpdate());
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::network);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines.first().startsWith(
            QStringLiteral("WARN [APP_UPDATE/repo] update check skipped: ")));
        // A new server replaces the stopped one so tests that run after this one still have a live
        // endpoint.
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }

    // A plain exception from the datasource ends as a failure of kind unknown with no message,
    // while its text goes only to the log: one warning, then one error line.
    void unexpectedErrorBecomesUnknownFailure() {
        AppUpdateRepositoryImpl repository(std::make_shared<ThrowingSettings>(),
                                           std::make_shared<AppInfoService>());
        LogCapture log;
        const auto result = runTask(repository.checkForUpdate());
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure(), Failure(QString(), FailureKind::unknown));
        QCOMPARE(log.lines,
                 (QStringList{"WARN [APP_UPDATE/repo] update check skipped: unexpected error",
                              "ERROR [APP_UPDATE/repo] update check error error=boom"}));
    }
};

QTEST_GUILESS_MAIN(TestAppUpdateRepository)
#include "tst_app_update_repository.moc"
