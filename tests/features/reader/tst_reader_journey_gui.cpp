/*
 * Runs the real app window against the local platform server, signed in as a student, to check
 * that the reader resumes each book at the last page saved for the signed-in user. initTestCase
 * starts the server, points the application support directory at a temporary folder and hands the
 * app an in-memory store that the test also reads. It then signs in through the fixture's callback
 * and waits for the window to show. The single journey downloads book 2 from its library card and
 * opens the reader. It turns pages with the reader buttons, checking both the page label and the
 * web view's file, and reads the saved position straight from the store after each leg. Helpers
 * find items by object name and poll with QTRY macros, because loading and navigation finish
 * asynchronously.
 */
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"
#include "features/library/presentation/library_screen_support.h"
#include "features/reader/data/datasources/reading_position_keys.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Timeout in milliseconds (60 s) used only by readsPage, because a page load in the web view can
// take far longer than the QTRY default.
constexpr int slow = 60000;
}

// The reading loop a user goes through, in the whole window against the local platform server,
// whose books have one HTML file per page: download a book, read to page 3, go back to the
// library, open it again, and read on.
class TestReaderJourneyGui : public QObject {
    Q_OBJECT

    std::unique_ptr<PlatformServerFixture> m_server;
    // initTestCase points the application support directory here, so files the app writes during
    // the run land in this folder. It is removed when the test object is destroyed.
    QTemporaryDir m_supportDir;
    // The same store is handed to the app through inMemoryStore, so the test reads the positions
    // the reader saves without going through the UI.
    std::shared_ptr<InMemoryLocalStorageService> m_store;
    std::unique_ptr<AppWindowFixture> m_app;
    // Both pointers are owned by m_app and are valid only until cleanupTestCase resets it.
    AppRouter* m_router = nullptr;
    QQuickWindow* m_window = nullptr;

    [[nodiscard]] QQuickItem* findItem(const QString& name) const {
        return m_app->findItem(name, true);
    }
    [[nodiscard]] QString pageLabel() const {
        QQuickItem* label = findItem(QStringLiteral("readerPageLabel"));
        // Gives an empty string while the label is not yet in the tree, so QTRY comparisons keep
        // polling instead of dereferencing null.
        return label ? label->property("text").toString() : QString();
    }
    [[nodiscard]] QQuickItem* webView() const {
        // Searches the whole content tree by class name, since the web view has no object name to
        // look it up by.
        return LibraryScreen::findBelow(m_window->contentItem(), [](QQuickItem* item) {
            return item->inherits("QQuickWebEngineView");
        });
    }
    // The page's file is shown and has finished loading.
    [[nodiscard]] bool showsFile(const QString& file) const {
        QQuickItem* view = webView();
        // Matching on a leading slash plus the name keeps "p3.html" from matching a path that ends
        // in "p13.html". Requiring loading to be false means a half-loaded page never counts.
        return view && !view->property("loading").toBool() &&
               view->property("url").toUrl().path().endsWith(QLatin1Char('/') + file);
    }
    void tapCard(const QString& name) const {
        QQuickItem* card = findItem(name);
        QVERIFY(card);
        // Clicks at the card's horizontal centre, a third of the way down, mapped to scene
        // coordinates because QTest clicks in window coordinates.
        QTest::mouseClick(
            m_window, Qt::LeftButton, Qt::NoModifier,
            card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
    }
    void click(const char* name) const {
        QQuickItem* item = findItem(QString::fromLatin1(name));
        // QVERIFY inside a helper returns only from the helper, so a missing item fails the test
        // but the caller carries on.
        QVERIFY2(item, name);
        // Waits until the item is enabled, so the click is not lost on a disabled button.
        QTRY_VERIFY(item->isEnabled());
        m_app->click(item);
    }
    void openBookFromLibrary() {
        // The caller must already have returned to the library route; the card must then appear
        // before it can be tapped.
        QTRY_COMPARE(m_router->location(), QString(Routes::library));
        QTRY_VERIFY(findItem(QStringLiteral("bookCard_2")) != nullptr);
        tapCard(QStringLiteral("bookCard_2"));
        QTRY_COMPARE(m_router->location(), Routes::readerPath(QStringLiteral("2")));
    }
    void readsPage(int page, const QString& file) {
        // The label is polled first, then the file. The label is checked again afterwards, so a
        // label that moved on while the page loaded is caught.
        QTRY_COMPARE_WITH_TIMEOUT(pageLabel(), QStringLiteral("Page %1 of 6").arg(page), slow);
        QTRY_VERIFY_WITH_TIMEOUT(showsFile(file), slow);
        QCOMPARE(pageLabel(), QStringLiteral("Page %1 of 6").arg(page));
    }

    // Where the signed-in user's position in book 2 is kept.
    [[nodiscard]] static QString positionKey() {
        // Falls back to "guest" when no account is signed in, matching the key the reader uses for
        // a guest.
        const auto& account =
            ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
        return ReadingPositionKeys::key(account ? account->id : QStringLiteral("guest"),
                                        QStringLiteral("2"));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
        // Must come before the app is built, so that every path the app derives from it uses the
        // temporary folder.
        AppPaths::setApplicationSupportDirOverride(m_supportDir.path());
        m_store = std::make_shared<InMemoryLocalStorageService>(
            QHash<QString, QString>{{"tallowmere.settings.locale", "en"}});
        ServiceLocatorOptions options;
        options.openLocalStorage = AppWindowFixture::inMemoryStore(m_store);
        options.apiBaseUrl = m_server->baseUrl().toString();
        bool signedIn = false;
        // The callback runs while the fixture is being built; signedIn is captured by reference
        // and checked once construction returns.
        m_app = std::make_unique<AppWindowFixture>(std::move(options), [&signedIn] {
            signedIn = LibraryScreen::signIn(UserRole::student, "mona.adel", "Mona@12345");
        });
        QVERIFY(signedIn);
        QVERIFY(m_app->isReady());
        m_router = m_app->router();
        m_window = m_app->window();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Destroys the window fixture explicitly at the end of the run, before the server and store
    // members go.
    void cleanupTestCase() { m_app.reset(); }

    void aReopenedBookReadsOnFromItsSavedPage() {
        m_router->go(Routes::library);
        // The first tap on the card of a book that is not yet on the device starts its download,
        // which can take up to 20 s to show "Downloaded".
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("bookCard_2")) != nullptr, 10000);
        tapCard(QStringLiteral("bookCard_2"));
        QTRY_VERIFY_WITH_TIMEOUT(LibraryScreen::visibleTexts(m_window->contentItem())
                                     .contains(QStringLiteral("Downloaded")),
                                 20000);

        // Once downloaded, the same card now opens the reader.
        openBookFromLibrary();
        readsPage(1, QStringLiteral("index.html"));
        click("readerNextPage");
        readsPage(2, QStringLiteral("p2.html"));
        click("readerNextPage");
        readsPage(3, QStringLiteral("p3.html"));
        // The position is stored as the page number in decimal text; polling allows for the save
        // being asynchronous.
        QTRY_COMPARE(m_store->getString(positionKey()),
                     std::optional<QString>(QStringLiteral("3")));
        click("readerLibraryButton");

        // Reopened where it was left, and Next reads on: page 4, then 5, and back to 4.
        openBookFromLibrary();
        readsPage(3, QStringLiteral("p3.html"));
        // Opening the book on the saved page leaves the stored value at 3.
        QCOMPARE(m_store->getString(positionKey()), std::optional<QString>(QStringLiteral("3")));
        click("readerNextPage");
        readsPage(4, QStringLiteral("p4.html"));
        click("readerNextPage");
        readsPage(5, QStringLiteral("p5.html"));
        click("readerPreviousPage");
        readsPage(4, QStringLiteral("p4.html"));
        // After going forward to 5 and back to 4, the store holds 4: the page last shown, not the
        // furthest page read.
        QTRY_COMPARE(m_store->getString(positionKey()),
                     std::optional<QString>(QStringLiteral("4")));
        click("readerLibraryButton");

        // The position saved last is where the book opens next.
        openBookFromLibrary();
        readsPage(4, QStringLiteral("p4.html"));
        click("readerLibraryButton");
        // Ends back on the library route.
        QTRY_COMPARE(m_router->location(), QString(Routes::library));
    }
};

// Supplies main() for this GUI test class.
TALLOWMERE_GUI_TEST_MAIN(TestReaderJourneyGui)

#include "tst_reader_journey_gui.moc"
