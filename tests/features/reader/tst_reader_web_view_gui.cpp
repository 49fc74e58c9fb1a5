#include "book_fixture.h"
#include "core/utils/log_categories.h"

#include "features/reader/presentation/web_engine_reader_web_view_controller.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {
constexpr int slow = 60000;

// Every log message while a test runs, with its category.
QMutex& capturedLogLock() {
    static QMutex lock;
    return lock;
}
QStringList& capturedLog() {
    static QStringList lines;
    return lines;
}
QString capturedText() {
    const QMutexLocker locker(&capturedLogLock());
    return capturedLog().join(QLatin1Char('\n'));
}
// The engine may log from its own threads.
void captureLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const QMutexLocker locker(&capturedLogLock());
    capturedLog() << QString::fromLatin1(context.category ? context.category : "") +
                         QLatin1Char('|') + taggedLogLine(context.category, message);
}
} // namespace

// The real web engine with a generated installed book: the host channel, the page messages,
// go-to-page, messages to the page, and the folder confinement.
class TestReaderWebViewGui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bookTalksOverTheHostChannelAndStaysInItsFolder() {
        BookFixture book;
        QTemporaryDir qmlDir;
        QFile container(qmlDir.filePath(QStringLiteral("Container.qml")));
        QVERIFY(container.open(QIODevice::WriteOnly));
        container.write("import QtQuick\nItem { width: 900; height: 700 }\n");
        container.close();

        QQuickView window;
        window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.setSource(QUrl::fromLocalFile(container.fileName()));
        QVERIFY(window.rootObject());

        {
            const QMutexLocker locker(&capturedLogLock());
            capturedLog().clear();
        }
        const QtMessageHandler previousHandler = qInstallMessageHandler(captureLog);
        const auto restoreHandler =
            qScopeGuard([previousHandler] { qInstallMessageHandler(previousHandler); });
        auto platform = WebEngineReaderWebViewController::systemPlatform();
        QList<QUrl> opened;
        platform.openExternal = [&opened](const QUrl& url) { opened << url; };
        WebEngineReaderWebViewController controller(platform);
        QList<QVariantMap> messages;
        QList<ReaderWebViewLoadState> states;
        connect(&controller, &ReaderWebViewController::messageReceived, this,
                [&messages](const QVariantMap& message) { messages << message; });
        connect(&controller, &ReaderWebViewController::loadStateChanged, this,
                [&states](ReaderWebViewLoadState state) { states << state; });

        runTask(controller.initialize());
        QVERIFY(controller.isInitialized());
        runTask(controller.loadLocalFile(book.indexPath(), QString()));
        controller.buildView(window.rootObject());
        QVERIFY(controller.view());
        window.show();

        QTRY_VERIFY_WITH_TIMEOUT(states.contains(ReaderWebViewLoadState::ready), slow);
        QCOMPARE(states.constFirst(), ReaderWebViewLoadState::loading);
        const auto find = [&messages](const QString& type, const QString& key,
                                      const QVariant& value) {
            for (const QVariantMap& message : messages) {
                if (message.value(QStringLiteral("type")) == type &&
                    (key.isEmpty() || message.value(key) == value)) {
                    return message;
                }
            }
            return QVariantMap();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("page"), {}, {}).isEmpty(), slow);
        const QVariantMap first = find(QStringLiteral("page"), {}, {});
        QCOMPARE(first.value(QStringLiteral("current")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("total")).toInt(), 5);

        runTask(controller.executeScript(QStringLiteral("window.readerGoToPage(3)")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !find(QStringLiteral("page"), QStringLiteral("current"), 3).isEmpty(), slow);

        // What the application sends reaches the page's "message" listeners.
        controller.postMessageToPage(QStringLiteral("{\"hello\":42}"));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("echo"), {}, {}).isEmpty(), slow);
        QCOMPARE(find(QStringLiteral("echo"), {}, {})
                     .value(QStringLiteral("data"))
                     .toMap()
                     .value(QStringLiteral("hello"))
                     .toInt(),
                 42);

        // The book reads its own files, and nothing outside its folder.
        for (const QString& how : {QStringLiteral("fetch"), QStringLiteral("passwd"),
                                   QStringLiteral("outside"), QStringLiteral("inside")}) {
            QTRY_VERIFY2_WITH_TIMEOUT(
                !find(QStringLiteral("read"), QStringLiteral("how"), how).isEmpty(),
                qPrintable(how), slow);
        }
        const auto read = [&find](const QString& how) {
            const QVariantMap message = find(QStringLiteral("read"), QStringLiteral("how"), how);
            return message.value(QStringLiteral("ok")).toBool()
                       ? message.value(QStringLiteral("text")).toString()
                       : QString();
        };
        QCOMPARE(read(QStringLiteral("inside")), QStringLiteral("inside the book"));
        QVERIFY(read(QStringLiteral("fetch")).isEmpty());
        QVERIFY(read(QStringLiteral("passwd")).isEmpty());
        QVERIFY(read(QStringLiteral("outside")).isEmpty());

        // The diagnostics script reports too; a plain text posted by the page is dropped.
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("readerDiagnostic"), QStringLiteral("event"),
                                       QStringLiteral("window-loaded"))
                                      .isEmpty(),
                                 slow);
        for (const QVariantMap& message : messages) {
            QVERIFY(message.contains(QStringLiteral("type")));
        }

        // Leaving the folder by script is refused and the book stays where it is; a script cannot
        // open windows; a link the reader clicks goes to the browser.
        runTask(controller.executeScript(QStringLiteral("location.href = 'file:///etc/hostname'")));
        runTask(controller.executeScript(QStringLiteral("window.open('https://books.example/p')")));
        runTask(controller.executeScript(QStringLiteral("window.readerGoToPage(4)")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !find(QStringLiteral("page"), QStringLiteral("current"), 4).isEmpty(), slow);
        QVERIFY(controller.view()->property("url").toString().endsWith(
            QStringLiteral("/books/guest/7/index.html")));
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 350));
        QTRY_COMPARE_WITH_TIMEOUT(
            opened, QList<QUrl>{QUrl(QStringLiteral("https://books.example/elsewhere"))}, slow);
        QVERIFY(controller.view()->property("url").toString().endsWith(
            QStringLiteral("/books/guest/7/index.html")));

        runTask(controller.setZoomFactor(1.5));
        QCOMPARE(controller.view()->property("zoomFactor").toDouble(), 1.5);

        // The page's two-line console error is one line of data in the log, and does not reach
        // it through the engine's own category as well.
        QTRY_VERIFY_WITH_TIMEOUT(
            capturedText().contains(
                QStringLiteral("[ReaderWebView] Console error: forged\\n12:00:00 [Reader] line (")),
            slow);
        QVERIFY(!capturedText().contains(QStringLiteral("forged\n")));

        QSignalSpy closed(&controller, &ReaderWebViewController::closed);
        runTask(controller.dispose());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!controller.view());
    }

    // A first navigation the content policy refuses fails at once, not at the reader's load
    // time-out; a renderer that dies fails the view too, so the reader can offer Retry.
    void refusedNavigationAndDeadRendererFailTheLoad() {
        QQuickView window;
        window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(600, 400);
        QQmlComponent hostComponent(window.engine());
        hostComponent.setData("import QtQuick\nItem { width: 600; height: 400 }\n", QUrl());
        std::unique_ptr<QQuickItem> host(qobject_cast<QQuickItem*>(hostComponent.create()));
        QVERIFY2(host, qPrintable(hostComponent.errorString()));
        host->setParentItem(window.contentItem());
        window.show();

        auto platform = WebEngineReaderWebViewController::systemPlatform();
        platform.openExternal = [](const QUrl&) {};
        {
            WebEngineReaderWebViewController controller(platform);
            QList<ReaderWebViewLoadState> states;
            connect(&controller, &ReaderWebViewController::loadStateChanged, this,
                    [&states](ReaderWebViewLoadState state) { states << state; });
            runTask(controller.initialize());
            // Plain http off this machine is refused by the content policy.
            runTask(controller.loadUrl(QStringLiteral("http://books.example/7/index.html")));
            controller.buildView(host.get());
            QTRY_VERIFY_WITH_TIMEOUT(states.contains(ReaderWebViewLoadState::error), 10000);
            runTask(controller.dispose());
        }

        BookFixture book;
        WebEngineReaderWebViewController controller(platform);
        QList<ReaderWebViewLoadState> states;
        connect(&controller, &ReaderWebViewController::loadStateChanged, this,
                [&states](ReaderWebViewLoadState state) { states << state; });
        runTask(controller.initialize());
        runTask(controller.loadLocalFile(book.indexPath(), QString()));
        controller.buildView(host.get());
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(ReaderWebViewLoadState::ready), slow);
        QVERIFY(!states.contains(ReaderWebViewLoadState::error));
        // The engine's signal, as it arrives when the renderer process is killed.
        QQmlExpression killed(qmlContext(controller.view()), controller.view(),
                              QStringLiteral("renderProcessTerminated(2, 9)"));
        killed.evaluate();
        QVERIFY2(!killed.hasError(), qPrintable(killed.error().toString()));
        QTRY_VERIFY(states.contains(ReaderWebViewLoadState::error));
        runTask(controller.dispose());
    }

    // The view belongs to its controller, not to the item showing it: after that item and its
    // QML context are gone, the page still navigates under the content policy, and the engine's
    // calls into the view find a living QML engine, until the controller disposes of it.
    void theViewOutlivesTheItemThatShowedIt() {
        BookFixture book;
        QQuickView window;
        window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(900, 700);
        QQmlComponent hostComponent(window.engine());
        hostComponent.setData("import QtQuick\nItem { width: 900; height: 700 }\n", QUrl());
        std::unique_ptr<QQuickItem> host(qobject_cast<QQuickItem*>(hostComponent.create()));
        QVERIFY2(host, qPrintable(hostComponent.errorString()));
        host->setParentItem(window.contentItem());
        window.show();

        auto platform = WebEngineReaderWebViewController::systemPlatform();
        platform.openExternal = [](const QUrl&) {};
        WebEngineReaderWebViewController controller(platform);
        QList<QVariantMap> messages;
        connect(&controller, &ReaderWebViewController::messageReceived, this,
                [&messages](const QVariantMap& message) { messages << message; });
        runTask(controller.initialize());
        runTask(controller.loadLocalFile(book.indexPath(), QString()));
        controller.buildView(host.get());
        QVERIFY(controller.view());
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), slow);

        host.reset();
        QPointer<QQuickItem> view = controller.view();
        QVERIFY(view);
        runTask(controller.executeScript(QStringLiteral("location.href = 'file:///etc/hostname'")));
        runTask(controller.executeScript(QStringLiteral("location.href = 'index.html?again'")));
        QTRY_VERIFY_WITH_TIMEOUT(
            view->property("url").toString().endsWith(QStringLiteral("/index.html?again")), slow);

        runTask(controller.dispose());
        QVERIFY(!view);
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestReaderWebViewGui)

#include "tst_reader_web_view_gui.moc"
