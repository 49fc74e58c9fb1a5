/*
 * Table-driven checks of ExternalUrl's classifiers. Each row sets whether a text is a valid
 * external link and whether it may be downloaded securely. The checks also cover matching a local
 * file against an expected path and stripping secrets before logging.
 */
#include "core/utils/external_url.h"

#include <QTest>

class TestExternalUrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classify_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("secureDownload");
        QTest::newRow("https") << "https://books.example/app.exe" << true << true;
        QTest::newRow("trimmed") << "  https://books.example/x  " << true << true;
        QTest::newRow("http remote") << "http://books.example/x" << true << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8765/x" << true << true;
        QTest::newRow("http localhost") << "http://localhost/x" << true << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]/x" << true << true;
        QTest::newRow("upper-case scheme") << "HTTPS://books.example/x" << true << true;
        QTest::newRow("credentials") << "https://user:pw@books.example/x" << false << false;
        QTest::newRow("user only") << "https://user@books.example/x" << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("file on a share") << "file://host/share/x.exe" << false << false;
        QTest::newRow("custom scheme") << "ms-settings:privacy" << false << false;
        QTest::newRow("no host") << "https:///path" << false << false;
        QTest::newRow("relative") << "/api/x" << false << false;
        QTest::newRow("empty") << "   " << false << false;
    }
    void classify() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, secureDownload);
        // isValid and sanitized must agree: sanitized has a value exactly when the text is valid.
        QCOMPARE(ExternalUrl::isValid(text), valid);
        QCOMPARE(ExternalUrl::sanitized(text).has_value(), valid);
        QCOMPARE(ExternalUrl::isSecureDownload(text), secureDownload);
        if (valid) {
            QCOMPARE(*ExternalUrl::sanitized(text), text.trimmed());
        }
    }

    void ownLocalFileMatchesOnlyTheExpectedPath() {
        const QString index = QStringLiteral("/data/books/u1/b1/index.html");
        // Only a file URL naming exactly the expected path matches. Another path, a host in the
        // file URL, an https address or an empty expected path all fail.
        QVERIFY(ExternalUrl::isOwnLocalFile(QUrl::fromLocalFile(index).toString(), index));
        QVERIFY(!ExternalUrl::isOwnLocalFile(QStringLiteral("file:///data/books/u1/b2/index.html"),
                                             index));
        QVERIFY(!ExternalUrl::isOwnLocalFile(
            QStringLiteral("file://host/data/books/u1/b1/index.html"), index));
        QVERIFY(
            !ExternalUrl::isOwnLocalFile(QStringLiteral("https://x.example/index.html"), index));
        QVERIFY(!ExternalUrl::isOwnLocalFile(QUrl::fromLocalFile(index).toString(), QString()));
    }

    void loggableDropsSecrets() {
        // User info, query and fragment are dropped, leaving scheme, host and path.
        QCOMPARE(ExternalUrl::loggable(QStringLiteral("https://u:p@x.example/a?token=1#f")),
                 QStringLiteral("https://x.example/a"));
    }
};

QTEST_GUILESS_MAIN(TestExternalUrl)
#include "tst_external_url.moc"
