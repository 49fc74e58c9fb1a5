/*
 * Tests WindowService's external opening and full-screen tracking. The test routes every scheme it
 * uses through QDesktopServices URL handlers to a sink object, so nothing is launched. The sink
 * then shows exactly which URLs the service passed on. Rows cover web pages, credentials, file
 * URLs on a share or on local disk, scripts and other protocols. A file URL goes out only when it
 * equals the page the service was given as its own. A real window is toggled into and out of full
 * screen to check the watcher's callback.
 */
#include "core/services/window_service.h"
#include "support/test_support.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>
#include <QWindow>

// Receives what the service hands to the system.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // The slot's name must match the "open" string passed to setUrlHandler, which looks the slot
    // up by name.
    void open(const QUrl& url) { opened << url; }
};

class TestWindowService : public QObject {
    Q_OBJECT
    UrlSink m_sink;
    const QStringList m_schemes{QStringLiteral("http"), QStringLiteral("https"),
                                QStringLiteral("file"), QStringLiteral("javascript"),
                                QStringLiteral("ms-settings")};

private Q_SLOTS:
    void initTestCase() {
        for (const QString& scheme : m_schemes) {
            // For these schemes QDesktopServices calls the sink's open slot instead of the system
            // handler.
            QDesktopServices::setUrlHandler(scheme, &m_sink, "open");
        }
    }
    void cleanupTestCase() {
        for (const QString& scheme : m_schemes) {
            // Handlers are removed so that they do not outlive the test object that owns the sink.
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    void onlyWebPagesAndTheOwnInstalledPageGoOut_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ownLocalFile");
        QTest::addColumn<bool>("opened");
        const QString own = QStringLiteral("/data/books/u1/7/index.html");
        QTest::newRow("web page") << "https://books.example/7/index.html" << QString() << true;
        QTest::newRow("credentials") << "https://u:p@books.example/7" << QString() << false;
        QTest::newRow("file on a share") << "file://host/share/x.exe" << QString() << false;
        // Even with an own file given, a file URL that names a host is refused.
        QTest::newRow("file on a share, own file given")
            << "file://host/share/x.exe" << own << false;
        QTest::newRow("any local file") << "file:///etc/passwd" << QString() << false;
        QTest::newRow("another book's page")
            << "file:///data/books/u1/8/index.html" << own << false;
        // Only a file URL equal to ownLocalFile goes out; a sibling book's page under the same
        // folder does not.
        QTest::newRow("the installed page it was built from")
            << "file:///data/books/u1/7/index.html" << own << true;
        QTest::newRow("script") << "javascript:alert(1)" << QString() << false;
        QTest::newRow("other protocol") << "ms-settings:privacy" << QString() << false;
    }
    void onlyWebPagesAndTheOwnInstalledPageGoOut() {
        QFETCH(QString, url);
        QFETCH(QString, ownLocalFile);
        QFETCH(bool, opened);
        // The sink is shared by all rows, so its list is cleared before each one.
        m_sink.opened.clear();
        WindowService service;
        runTask(service.openExternally(url, ownLocalFile));
        QCOMPARE(m_sink.opened, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    }

    void fullScreenChangesAreFollowed() {
        QWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowService service;
        QObject context;
        QList<bool> seen;
        QVERIFY(service.watchFullScreen(&context, [&seen](bool on) { seen << on; }));
        QVERIFY(!service.isFullScreen());
        window.showFullScreen();
        // QTRY_VERIFY polls, because the window's state changes only after the windowing system
        // answers.
        QTRY_VERIFY(service.isFullScreen());
        window.showNormal();
        QTRY_VERIFY(!service.isFullScreen());
        // The callback must have seen exactly one change to full screen and one back, in that
        // order.
        QTRY_COMPARE(seen, (QList<bool>{true, false}));
    }
};

QTEST_MAIN(TestWindowService)
#include "tst_window_service.moc"
