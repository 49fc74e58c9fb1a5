/*
 * Drives the reader screen in a QQuickView over the real web engine controller, with the book
 * supplied by a stub content source, and checks paging by buttons and keys, Arabic mirroring,
 * zoom, fullscreen, the loading cover and the missing-book error. init builds fresh fakes and
 * installs a cubit provider on ReaderCubitHost that stores each cubit it makes in m_cubit. open
 * then creates ReaderView.qml, and the tests reach its QML items by objectName through item() and
 * text(). cleanup destroys the reader, then the view, then clears the provider, so nothing carries
 * over into the next test.
 */
#include "book_fixture.h"
#include "reader_test_fakes.h"

#include "core/network/timer_factory.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/window_service.h"
#include "core/theme/kit_setup.h"
#include "features/reader/domain/usecases/get_book_content_usecase.h"
#include "features/reader/presentation/reader_cubit_host.h"
#include "features/reader/presentation/web_engine_reader_web_view_controller.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Links the statically built QML modules in, so that the ReaderView.qml and
// ReaderWebViewContainer.qml URLs under qrc:/qt/qml can be loaded.
Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

using Kind = NetworkStatusSource::ConnectionKind;

namespace {

// Upper bound in milliseconds (one minute) for waits that depend on the web engine loading or
// answering a page.
constexpr int slow = 60000;

} // namespace

// The reader screen over the real web engine and a generated installed book.
class TestReaderViewGui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test, so each one starts with new fakes, an empty progress record and a
    // new window.
    void init() {
        m_content = std::make_shared<StubBookContent>();
        m_progress = std::make_shared<RecordingReaderRepository>();
        m_window = std::make_shared<RecordingWindowService>();
        m_source = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        // The wifi source is what makes the connection label read "Online" in the paging test.
        m_connectivity = std::make_shared<ConnectivityService>(
            m_source, [] { return unreachableServer(); }, std::make_shared<ManualTimerFactory>());
        // The lambda captures this, so it hands the cubit whatever fakes the members hold when the
        // screen asks for one. The controller's deleter calls deleteLater, which delays its
        // destruction to the event loop instead of running it inside the call that drops the last
        // reference.
        ReaderCubitHost::setCubitProvider([this] {
            auto cubit =
                std::make_unique<ReaderCubit>(m_content, m_progress, m_connectivity, m_window, [] {
                    return std::shared_ptr<ReaderWebViewController>(
                        new WebEngineReaderWebViewController,
                        [](ReaderWebViewController* c) { c->deleteLater(); });
                });
            // m_cubit is a QPointer, so it turns null by itself once the cubit is destroyed;
            // ownership goes to the caller through the returned unique_ptr.
            m_cubit = cubit.get();
            return cubit;
        });
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->resize(1280, 800);
    }
    // The reader goes first, while the view it is drawn in still exists; an empty provider is
    // installed last.
    void cleanup() {
        m_reader.reset();
        m_view.reset();
        ReaderCubitHost::setCubitProvider({});
    }

    void pagesWithButtonsAndKeysInBothDirections() {
        BookFixture book;
        ReaderBookContent content;
        content.book.id = QStringLiteral("7");
        content.book.title = QStringLiteral("Seven");
        content.book.titleAr = QStringLiteral("سبعة");
        content.book.downloadStatus = BookDownloadStatus::downloaded;
        content.localPath = book.indexPath();
        m_content->content = content;
        open();
        if (QTest::currentTestFailed()) {
            return;
        }

        // The label only changes once the page reports its pages, which is why this wait gets the
        // long timeout.
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 1 of 5"), slow);
        QCOMPARE(text("readerTitle"), QStringLiteral("Seven"));
        QVERIFY(!item("readerContentLoading")->isVisible());
        // On the first page only the next button is enabled.
        QVERIFY(!item("readerPreviousPage")->isEnabled());
        QVERIFY(item("readerNextPage")->isEnabled());
        QCOMPARE(text("readerZoomLabel"), QStringLiteral("100%"));
        QCOMPARE(text("readerConnectionLabel"), QStringLiteral("Online"));
        QVERIFY(!item("readerOpenExternally")->isVisible());

        // Emitting the clicked signal directly presses the button without relying on where it sits
        // on screen.
        QMetaObject::invokeMethod(item("readerNextPage"), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 2 of 5"), slow);
        // The keys page the book even while its own view has the focus.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(600, 120));
        // The click lands inside the book, so focus must have moved off the reader root before the
        // keys are sent; that is the case being tested.
        QTRY_VERIFY(m_view->activeFocusItem() && m_view->activeFocusItem() != m_reader.get());
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 3 of 5"), slow);
        QTest::keyClick(m_view.get(), Qt::Key_PageUp);
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 2 of 5"), slow);
        // Right went to page 3 and PageUp back to 2, so the last progress record must hold page 2.
        QTRY_COMPARE(std::get<1>(m_progress->saved.constLast()), 2);

        // In Arabic the left arrow reads on.
        setLocale(QStringLiteral("ar"));
        QCOMPARE(text("readerTitle"), QStringLiteral("سبعة"));
        screenshot(QStringLiteral("reader_ready_ar"));
        QTest::keyClick(m_view.get(), Qt::Key_Left);
        // With the layout mirrored, Left moves on from page 2 to page 3.
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("صفحة ٣ من ٥"), slow);
        // Back to English, so the later label and icon checks compare English text.
        setLocale(QStringLiteral("en"));

        QMetaObject::invokeMethod(item("readerZoomIn"), "clicked");
        // One zoom step takes the level from 100% to 125%.
        QTRY_COMPARE(text("readerZoomLabel"), QStringLiteral("125%"));
        screenshot(QStringLiteral("reader_ready_en"));

        QMetaObject::invokeMethod(item("readerFullscreen"), "clicked");
        // The window service records each fullscreen request; exactly one request, for true, is
        // expected.
        QTRY_COMPARE(m_window->fullScreen, QList<bool>{true});
        QTRY_COMPARE(item("readerFullscreen")->property("iconName").toString(),
                     QStringLiteral("fullscreen_exit"));
        // The window left fullscreen by itself (Escape anywhere, the system): the button follows.
        m_window->windowChanges(false);
        QTRY_COMPARE(item("readerFullscreen")->property("iconName").toString(),
                     QStringLiteral("fullscreen"));
    }

    // The cover hides the page until it has loaded. Its indicator waits until the wait can be
    // felt (most pages load within a moment), and waits again for the next opening.
    void coverShowsItsIndicatorOnlyOnceTheWaitIsFelt() {
        // The container is built on its own, with no cubit, so the test sets contentLoading
        // itself.
        QQmlComponent component(
            m_view->engine(),
            QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/features/reader/presentation/"
                                "ReaderWebViewContainer.qml")));
        std::unique_ptr<QQuickItem> container(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(container, qPrintable(component.errorString()));
        container->setParentItem(m_view->contentItem());
        container->setSize(QSizeF(400, 300));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        auto* cover = container->findChild<QQuickItem*>(QStringLiteral("readerContentLoading"));
        auto* indicator =
            container->findChild<QQuickItem*>(QStringLiteral("readerContentLoadingIndicator"));
        QVERIFY(cover && indicator);
        // The spinner exists only once it shows.
        const auto shown = [indicator] {
            // The indicator's item property stays null until the spinner is shown.
            auto* spinner = indicator->property("item").value<QQuickItem*>();
            return spinner && spinner->isVisible();
        };

        // The second round checks that the delay starts again on the next load.
        for (int opening = 0; opening < 2; ++opening) {
            QElapsedTimer clock;
            clock.start();
            container->setProperty("contentLoading", true);
            QVERIFY(cover->isVisible());
            QVERIFY(!shown());
            QTest::qWait(150);
            // A busy machine may have slept past the delay itself.
            if (clock.elapsed() < 350) {
                QVERIFY(!shown());
            }
            QTRY_VERIFY(shown());
            screenshot(QStringLiteral("reader_content_loading"));
            container->setProperty("contentLoading", false);
            QVERIFY(!cover->isVisible());
            // Once loading ends the spinner is destroyed, so the next opening starts without one.
            QVERIFY(!indicator->property("item").value<QQuickItem*>());
        }
    }

    // The book's own text field keeps its cursor keys, and an open sheet keeps the paging keys
    // from the book.
    void textFieldsAndSheetsKeepTheirKeys() {
        BookFixture book;
        ReaderBookContent content;
        content.book.id = QStringLiteral("7");
        content.book.title = QStringLiteral("Seven");
        content.book.downloadStatus = BookDownloadStatus::downloaded;
        content.localPath = book.indexPath();
        m_content->content = content;
        open();
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 1 of 5"), slow);
        // Collects the page's caret messages, which show that a key reached the note field inside
        // the page.
        QList<QVariantMap> carets;
        connect(m_cubit->controller(), &ReaderWebViewController::messageReceived, this,
                [&carets](const QVariantMap& message) {
                    if (message.value(QStringLiteral("type")) == QLatin1String("caret")) {
                        carets << message;
                    }
                });
        QTest::keyClick(m_view.get(), Qt::Key_PageDown);
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 2 of 5"), slow);

        // The note field sits 100 px down the page, below the 56 px top bar.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(150, 56 + 120));
        // Left inside the note field must go to the field as ArrowLeft and leave the page at 2.
        QTest::keyClick(m_view.get(), Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(!carets.isEmpty(), slow);
        QCOMPARE(carets.constFirst().value(QStringLiteral("key")).toString(),
                 QStringLiteral("ArrowLeft"));
        QCOMPARE(text("readerPageLabel"), QStringLiteral("Page 2 of 5"));

        // With the contents sheet open the arrow goes nowhere: after closing it, one step back
        // lands on page 1, not on 2.
        // Out of the note field, onto the page's text: the page gives its keys to the reader.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(600, 56 + 30));
        // The page only hands its keys to the reader after focus has left the note field, so
        // paging works again.
        QTest::keyClick(m_view.get(), Qt::Key_PageUp);
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 1 of 5"), slow);
        QTest::keyClick(m_view.get(), Qt::Key_PageDown);
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 2 of 5"), slow);
        QMetaObject::invokeMethod(item("readerContentsButton"), "clicked");
        QObject* sheet = m_reader->findChild<QObject*>(QStringLiteral("readerContentsSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        // Right is sent while the sheet is open; Escape then closes the sheet.
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // Focus must be back on the reader before PageUp, or the key would not page the book.
        QTRY_VERIFY(m_reader->hasActiveFocus());
        QTest::keyClick(m_view.get(), Qt::Key_PageUp);
        // Landing on page 1 proves the Right sent while the sheet was open was not applied.
        QTRY_COMPARE_WITH_TIMEOUT(text("readerPageLabel"), QStringLiteral("Page 1 of 5"), slow);
    }

    void bookMissingFromLibraryShowsRetryOnly() {
        // With no content in the stub, the screen has no book and shows its error.
        m_content->content.reset();
        open();
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_VERIFY(item("readerError")->isVisible());
        QCOMPARE(item("readerError")->property("message").toString(),
                 QStringLiteral("This book could not be found."));
        QVERIFY(item("readerError")->property("hasRetry").toBool());
        QVERIFY(!item("readerError")->property("hasSecondary").toBool());
        // Without a book the title falls back to the screen's own name.
        QCOMPARE(text("readerTitle"), QStringLiteral("Reader"));
        QVERIFY(!item("readerPagination")->isVisible());
        screenshot(QStringLiteral("reader_not_found_en"));
    }

private:
    // QVERIFY2 returns only from this helper, which is why every caller checks currentTestFailed
    // afterwards.
    void open() {
        QQmlComponent component(
            m_view->engine(),
            QUrl(QStringLiteral(
                "qrc:/qt/qml/Tallowmere/App/features/reader/presentation/ReaderView.qml")));
        QVariantMap params{{QStringLiteral("bookId"), QStringLiteral("7")}};
        m_reader.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("params"), params}})));
        QVERIFY2(m_reader, qPrintable(component.errorString()));
        m_reader->setParentItem(m_view->contentItem());
        m_reader->setSize(QSizeF(1280, 800));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Keys sent to the view reach the reader only once it has active focus.
        m_reader->forceActiveFocus();
    }

    // With TALLOWMERE_SCREENSHOTS=<dir> the screen is saved there for a look.
    void screenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("TALLOWMERE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            // The image is saved in that folder as <name>.png; without the variable nothing is
            // written.
            m_view->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }

    QQuickItem* item(const char* name) {
        auto* found = m_reader->findChild<QQuickItem*>(QString::fromLatin1(name));
        if (!found) {
            // Stops the whole run rather than returning null, which every caller would dereference
            // at once.
            qFatal("no item %s", name);
        }
        return found;
    }

    QString text(const char* name) { return item(name)->property("text").toString(); }

    void setLocale(const QString& locale) {
        // Evaluated in the reader's own QML context, so Texts and LayoutMirroring refer to what
        // that context sees; the mirroring follows Texts.rightToLeft for the new locale.
        QQmlExpression expression(qmlContext(m_reader.get()), m_reader.get(),
                                  QStringLiteral("Texts.locale = \"%1\"; "
                                                 "LayoutMirroring.childrenInherit = true; "
                                                 "LayoutMirroring.enabled = Texts.rightToLeft")
                                      .arg(locale));
        expression.evaluate();
    }

    std::shared_ptr<StubBookContent> m_content;
    std::shared_ptr<RecordingReaderRepository> m_progress;
    std::shared_ptr<RecordingWindowService> m_window;
    std::shared_ptr<FakeNetworkStatusSource> m_source;
    std::shared_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QQuickItem> m_reader;
    // Becomes null once the screen's cubit is destroyed.
    QPointer<ReaderCubit> m_cubit;
};

int main(int argc, char** argv) {
    // Called before the QGuiApplication is created.
    prepareWebEngineForTests();
    QGuiApplication app(argc, argv);
    KitSetup::loadFonts();
    TestReaderViewGui test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reader_view_gui.moc"
