/*
 * Tests ExternalLauncherService by giving it a stub opener in place of the system, which records
 * each URL it receives. Each data row says whether a URL may reach the opener, in what trimmed
 * form, and what openExternalUrl returns. A second case checks that an opener that throws turns
 * into a false result. AppInfoService is checked for using the build's version unless a version is
 * passed in, which is trimmed.
 */
#include "core/build/build_info.h"
#include "core/services/app_info_service.h"
#include "core/services/external_launcher_service.h"
#include "support/test_support.h"

#include <QTest>

#include <stdexcept>

// What reaches the operating system: only web links that pass the link check, trimmed, and the
// system's own answer comes back.
class TestExternalLauncherService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handsOnlyWebLinks_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("systemAnswer");
        QTest::addColumn<QString>("handedOver"); // "" when nothing may reach the system
        QTest::addColumn<bool>("opened");
        // Leading and trailing spaces are removed before the link is handed over.
        QTest::newRow("https, trimmed") << "  https://books.example/setup.exe " << true
                                        << "https://books.example/setup.exe" << true;
        // The link passes the check, so the opener gets one call, but its false answer becomes the
        // result.
        QTest::newRow("system refuses")
            << "http://books.example/x" << false << "http://books.example/x" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << "" << false;
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << true << "" << false;
        QTest::newRow("custom scheme") << "ms-settings:network" << true << "" << false;
        QTest::newRow("no host") << "https:///setup.exe" << true << "" << false;
        QTest::newRow("credentials") << "https://me:pw@books.example/" << true << "" << false;
        QTest::newRow("empty") << "" << true << "" << false;
    }
    void handsOnlyWebLinks() {
        QFETCH(QString, url);
        QFETCH(bool, systemAnswer);
        QFETCH(QString, handedOver);
        QFETCH(bool, opened);
        QList<QUrl> calls;
        // The stub records every URL it receives and answers with the row's systemAnswer.
        ExternalLauncherService launcher([&](const QUrl& link) {
            calls.append(link);
            return systemAnswer;
        });
        QCOMPARE(runTask(launcher.openExternalUrl(url)), opened);
        // An empty handedOver means the opener must never have been called at all.
        if (handedOver.isEmpty()) {
            QVERIFY(calls.isEmpty());
        } else {
            QCOMPARE(calls, QList<QUrl>{QUrl(handedOver)});
        }
    }

    void systemErrorAnswersFalse() {
        // The exception from the opener must not escape openExternalUrl; the caller only sees
        // false.
        ExternalLauncherService launcher(
            [](const QUrl&) -> bool { throw std::runtime_error("no browser"); });
        QCOMPARE(runTask(launcher.openExternalUrl(QStringLiteral("https://books.example/"))),
                 false);
    }

    void installedVersionIsTheBuildsUnlessGiven() {
        QCOMPARE(runTask(AppInfoService().installedVersion()),
                 QString::fromUtf8(BuildInfo::version()));
        QVERIFY(!AppInfoService().installedVersionNow().isEmpty());
        // A version passed in is used instead of the build's version, with surrounding spaces
        // trimmed.
        QCOMPARE(runTask(AppInfoService(QStringLiteral(" 2.0.1 ")).installedVersion()),
                 QStringLiteral("2.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestExternalLauncherService)
#include "tst_external_launcher_service.moc"
