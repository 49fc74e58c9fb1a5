/*
 * Drives the whole app window through WindowTestRig against the local server. initTestCase injects
 * a scripted network source, a switchable reachability check and a reduced-motion source. Every
 * test function shares the one window and session, and QtTest runs them in the order they are
 * declared. Later tests rely on what earlier ones left behind: book 2 downloaded and read to page
 * 3, then book 1 downloaded, and the signed-in account. The helpers find items by object name, tap
 * cards, click buttons once they are enabled, and wait until the reader's page label and web view
 * show a given page.
 */
#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/connectivity/network_status_source.h"
#include "core/services/current_session_service.h"
#include "core/services/motion/reduced_motion_source.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "features/library/presentation/library_screen_support.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"
#include "support/window_test_rig.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using Kind = NetworkStatusSource::ConnectionKind;

namespace {
// A timeout in milliseconds for waits on downloads and reader pages, which need the server and the
// web view to finish loading.
constexpr int slow = 60000;
}

// The home screen in the whole window against the local platform server, as Mona: what she
// reads shows under "continue reading" and opens where she stopped, what she downloads heads
// "recently downloaded", the banner follows the scripted network, and her places survive a
// sign-out.
class TestHomeViewGui : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestRig> m_rig;
    std::shared_ptr<InMemoryLocalStorageService> m_store;
    std::shared_ptr<FakeNetworkStatusSource> m_network;
    // Shared with the app, so a test can switch reduced motion while the window is open.
    std::shared_ptr<FixedReducedMotionSource> m_motion =
        std::make_shared<FixedReducedMotionSource>(false);
    // The reachability lambda captures this pointer, so changing *m_online changes what every
    // later check returns.
    std::shared_ptr<bool> m_online = std::make_shared<bool>(true);
    AppWindowFixture* m_app = nullptr;
    AppRouter* m_router = nullptr;
    QQuickWindow* m_window = nullptr;

    [[nodiscard]] QQuickItem* findItem(const QString& name) const {
        return m_app->findItem(name, true);
    }
    [[nodiscard]] QString textOf(const QString& name) const {
        QQuickItem* item = findItem(name);
        // Returns an empty string when the item is missing, so QTRY_COMPARE keeps retrying instead
        // of dereferencing null.
        return item ? item->property("text").toString() : QString();
    }
    // With no name given it searches the whole window; otherwise only the subtree of the named
    // item.
    [[nodiscard]] QStringList visibleTexts(const QString& below = {}) const {
        QQuickItem* root = below.isEmpty() ? m_window->contentItem() : findItem(below);
        return LibraryScreen::visibleTexts(root);
    }
    // A card's tap area, above its status row.
    void tapCard(const QString& name) const {
        QQuickItem* card = findItem(name);
        QVERIFY2(card, qPrintable(name));
        // The point is the card's horizontal centre, a third of the way down.
        QTest::mouseClick(
            m_window, Qt::LeftButton, Qt::NoModifier,
            card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
    }
    void click(const QString& name) const {
        QQuickItem* item = nullptr;
        // The assignment sits inside the retried condition, so item holds the found item once the
        // wait succeeds.
        QTRY_VERIFY2((item = findItem(name)) != nullptr, qPrintable(name));
        QTRY_VERIFY(item->isEnabled());
        m_app->click(item);
    }
    void openHome() {
        // The greeting is the sign that home has loaded. It waits up to ten seconds.
        m_router->go(Routes::home);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("homeGreeting")),
                                  QStringLiteral("Welcome, Mona!"), 10000);
    }
    // Waits until the label shows "Page N of 6" and the web view has finished loading a URL whose
    // path ends in "/" plus the file name.
    void readsPage(int page, const QString& file) {
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("readerPageLabel")),
                                  QStringLiteral("Page %1 of 6").arg(page), slow);
        QQuickItem* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (view = LibraryScreen::findBelow(m_window->contentItem(),
                                             [](QQuickItem* item) {
                                                 // The view is matched by class name through
                                                 // inherits.
                                                 return item->inherits("QQuickWebEngineView");
                                             })) != nullptr &&
                !view->property("loading").toBool() &&
                view->property("url").toUrl().path().endsWith(QLatin1Char('/') + file),
            slow);
    }
    void downloadFromHome(const QString& bookId) {
        const QString card = QStringLiteral("bookCard_") + bookId;
        QTRY_VERIFY(findItem(card) != nullptr);
        tapCard(card);
        QTRY_VERIFY_WITH_TIMEOUT(visibleTexts(card).contains(QStringLiteral("Downloaded")), slow);
    }
    [[nodiscard]] QStringList recentTitles() const {
        QStringList titles;
        // The loop stops at the first missing index, so only rows numbered without gaps from 0 are
        // collected.
        for (int i = 0; QQuickItem* row = findItem(QStringLiteral("homeRecent_%1").arg(i)); ++i) {
            titles.append(row->property("title").toString());
        }
        return titles;
    }
    // Relies on book 2 having been read to page 3. It checks the offer, opens the reader at page 3
    // and returns home.
    void continueAtPageThree() {
        QTRY_COMPARE(textOf(QStringLiteral("homeContinueTitle")),
                     QStringLiteral("Numbers Around Us"));
        QCOMPARE(textOf(QStringLiteral("homeContinuePage")), QStringLiteral("Page 3 of 6"));
        click(QStringLiteral("homeContinueReading"));
        QTRY_COMPARE(m_router->location(), Routes::readerPath(QStringLiteral("2")));
        readsPage(3, QStringLiteral("p3.html"));
        click(QStringLiteral("readerLibraryButton"));
        QTRY_COMPARE(m_router->location(), QString(Routes::home));
    }

private Q_SLOTS:
    void initTestCase() {
        m_rig = std::make_unique<WindowTestRig>();
        m_store = WindowTestRig::store();
        // The network starts on Wi-Fi.
        m_network = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        ServiceLocatorOptions options = m_rig->options(m_store);
        options.networkStatus = m_network;
        // A coroutine that yields the current value of the shared flag on each call.
        options.reachabilityCheck = [online = m_online]() -> QCoro::Task<bool> {
            co_return *online;
        };
        options.reducedMotion = m_motion;
        // Opens the window already signed in as the seeded account.
        QVERIFY(m_rig->open(std::move(options), SeededAccounts::mona));
        m_app = m_rig->app();
        m_router = m_app->router();
        m_window = m_app->window();
    }

    void cleanupTestCase() { m_rig.reset(); }

    void showsTheOverview() {
        openHome();
        // The seeded account's id is "1".
        QCOMPARE(ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount()->id,
                 QStringLiteral("1"));
        QTRY_VERIFY(findItem(QStringLiteral("bookCard_4")) != nullptr);
        const QStringList texts = visibleTexts();
        QVERIFY(texts.contains(QStringLiteral("Welcome back to your library.")));
        QVERIFY(texts.contains(QStringLiteral("My Books")));
        QVERIFY(texts.contains(QStringLiteral("Add Access Code")));
        // Nothing read and nothing installed yet.
        QVERIFY(findItem(QStringLiteral("homeContinueReading")) == nullptr);
        QVERIFY(!texts.contains(QStringLiteral("Recently downloaded")));
        QVERIFY(findItem(QStringLiteral("homeSyncBanner")) == nullptr);
        // Takes screenshots of the home screen in English.
        m_app->saveScreenshots(QStringLiteral("home"), SupportedLocale::en);
    }

    // With the system asking for less motion, the cards are there at once: the last one would
    // otherwise wait for the three before it and then fade in.
    void reducedMotionShowsTheCardsAtOnce() {
        // Reduced motion is switched on before leaving home and coming back, so the new home
        // screen is built with it.
        m_motion->set(true);
        m_router->go(Routes::library);
        QTRY_COMPARE(m_router->location(), QString(Routes::library));
        openHome();
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = findItem(QStringLiteral("bookCard_4"))) != nullptr);
        // Full opacity and x at 0 on the card's parent show that no fade or slide is still
        // pending.
        QCOMPARE(card->parentItem()->opacity(), 1.0);
        QCOMPARE(card->parentItem()->x(), 0.0);
        // Switches reduced motion off again, so the tests that follow see the normal animations.
        m_motion->set(false);
    }

    // Read a book to page 3 and come back: it is offered where the student stopped, and opens
    // there.
    void readingToPageThreeIsOfferedToContinue() {
        openHome();
        downloadFromHome(QStringLiteral("2"));
        // Book 2 is the only download, so it alone heads the recent list.
        QTRY_COMPARE(recentTitles(), QStringList({"Numbers Around Us"}));
        // Tapping a downloaded card opens the reader at page 1.
        tapCard(QStringLiteral("bookCard_2"));
        QTRY_COMPARE(m_router->location(), Routes::readerPath(QStringLiteral("2")));
        readsPage(1, QStringLiteral("index.html"));
        click(QStringLiteral("readerNextPage"));
        readsPage(2, QStringLiteral("p2.html"));
        click(QStringLiteral("readerNextPage"));
        readsPage(3, QStringLiteral("p3.html"));
        click(QStringLiteral("readerLibraryButton"));
        QTRY_COMPARE(m_router->location(), QString(Routes::home));
        continueAtPageThree();
        m_app->saveScreenshots(QStringLiteral("home_continue"), SupportedLocale::en);
    }

    // Two downloads, leave home and come back: the newest heads the list.
    void downloadsHeadTheRecentListNewestFirst() {
        openHome();
        // Installation times are kept to the second.
        QTest::qWait(1100);
        // The second download, made at least a second after book 2, so its installation time is
        // later.
        downloadFromHome(QStringLiteral("1"));
        m_router->go(Routes::library);
        QTRY_VERIFY(findItem(QStringLiteral("libraryView")) != nullptr);
        openHome();
        // Book 1 is newer than book 2, so it comes first.
        QTRY_COMPARE(recentTitles(), QStringList({"The Nile Adventure", "Numbers Around Us"}));
        // The installed size, as the manifest knows it.
        QVERIFY(findItem(QStringLiteral("homeRecent_0"))
                    ->property("subtitle")
                    .toString()
                    .endsWith(QStringLiteral("B")));
    }

    void offlineDimsAndLocksWhatIsNotDownloaded() {
        openHome();
        *m_online = false;
        m_network->change({Kind::none});
        QTRY_COMPARE(textOf(QStringLiteral("homeSyncBannerText")),
                     QStringLiteral("You're offline — showing downloaded books."));
        QQuickItem* remote = findItem(QStringLiteral("bookCard_3"));
        QVERIFY(remote);
        // Book 3 is not downloaded, so it dims to half opacity. Book 2 is downloaded and stays
        // fully opaque.
        QTRY_COMPARE(remote->opacity(), 0.5);
        QCOMPARE(findItem(QStringLiteral("bookCard_2"))->opacity(), 1.0);
        m_app->saveScreenshots(QStringLiteral("home_offline"), SupportedLocale::en);
        // Taps on the dimmed cards do nothing: after 200 ms the route is still home and no
        // unavailable dialog is shown.
        tapCard(QStringLiteral("bookCard_3"));
        tapCard(QStringLiteral("bookCard_4"));
        QTest::qWait(200);
        QCOMPARE(m_router->location(), QString(Routes::home));
        QVERIFY(findItem(QStringLiteral("bookContentUnavailableDialog")) == nullptr);
        // A downloaded book still opens.
        tapCard(QStringLiteral("bookCard_2"));
        QTRY_COMPARE(m_router->location(), Routes::readerPath(QStringLiteral("2")));
        click(QStringLiteral("readerLibraryButton"));
        QTRY_COMPARE(m_router->location(), QString(Routes::home));

        *m_online = true;
        m_network->change({Kind::wifi});
        QTRY_COMPARE(textOf(QStringLiteral("homeSyncBannerText")),
                     QStringLiteral("Syncing your progress…"));
        m_app->saveScreenshots(QStringLiteral("home_syncing"), SupportedLocale::en);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(QStringLiteral("homeSyncBanner")) == nullptr, 5000);
        QCOMPARE(findItem(QStringLiteral("bookCard_3"))->opacity(), 1.0);
    }

    // A student on a shared PC keeps her place across sign-outs.
    void signingOutAndInKeepsThePlace() {
        openHome();
        // Signs out and waits for the welcome route.
        click(QStringLiteral("signOutButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QString(Routes::welcome), 10000);
        // A slow library shows the loading skeleton first.
        QVERIFY(m_rig->server().setFault("GET", "/api/my-books",
                                         {{"type", "delay"}, {"ms", 4000}, {"times", 1}}));
        QVERIFY(WindowTestRig::signIn(SeededAccounts::mona));
        m_router->go(Routes::home);
        QTRY_VERIFY(findItem(QStringLiteral("homeSkeleton")) != nullptr);
        m_app->saveScreenshots(QStringLiteral("home_skeleton"), SupportedLocale::en);
        // Waits for the delayed load, then checks that book 2 is still offered at page 3.
        openHome();
        continueAtPageThree();
    }

    void arabicAndDarkAreMirrored() {
        openHome();
        auto locale = ServiceRegistry::instance().get<LocaleCubit>();
        auto theme = ServiceRegistry::instance().get<ThemeCubit>();
        // runTask waits for each change to finish before the texts are checked.
        runTask(locale->setLocale(SupportedLocale::ar));
        runTask(theme->setTheme(AppThemePreference::dark));
        // The greeting and page label are the Arabic strings for the seeded account and page 3 of
        // 6.
        QTRY_COMPARE(textOf(QStringLiteral("homeGreeting")), QStringLiteral("مرحبًا يا Mona!"));
        QCOMPARE(textOf(QStringLiteral("homeContinuePage")), QStringLiteral("صفحة 3 من 6"));
        // The row starts at the right, and the arrow points to the left of the title.
        QQuickItem* first = findItem(QStringLiteral("bookCard_1"));
        QQuickItem* second = findItem(QStringLiteral("bookCard_2"));
        // In the mirrored layout the first card sits to the right of the second.
        QTRY_VERIFY(first->mapToScene({0, 0}).x() > second->mapToScene({0, 0}).x());
        QQuickItem* arrow = findItem(QStringLiteral("homeContinueArrow"));
        QQuickItem* title = findItem(QStringLiteral("homeContinueTitle"));
        QTRY_VERIFY(arrow->mapToScene({arrow->width() / 2, 0}).x() <
                    title->mapToScene({title->width() / 2, 0}).x());
        // Back to light and English, so the screenshots and the tests that follow see the default
        // look.
        runTask(theme->setTheme(AppThemePreference::light));
        runTask(locale->setLocale(SupportedLocale::en));
        m_app->saveScreenshots(QStringLiteral("home_continue_all"), SupportedLocale::en);
    }

    // A first sign-in on this device while the server fails: nothing cached, so the error view;
    // Retry loads the overview once the server answers.
    void aFailedFirstLoadOffersRetry() {
        // Signs out the account left signed in by the earlier tests.
        click(QStringLiteral("signOutButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QString(Routes::welcome), 10000);
        // Every GET of /api/my-books now answers 500 with an error body, until the fault is
        // cleared.
        QVERIFY(m_rig->server().setFault(
            "GET", "/api/my-books",
            {{"type", "respond"},
             {"status", 500},
             {"body", R"({"status":false,"message":"Database unavailable"})"}}));
        // A second seeded account with nothing cached on this device, so the failure leads to the
        // error view.
        QVERIFY(WindowTestRig::signIn(SeededAccounts::omar));
        m_router->go(Routes::home);
        QQuickItem* error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = findItem(QStringLiteral("homeError"))) != nullptr, 10000);
        QVERIFY(visibleTexts(QStringLiteral("homeError"))
                    .contains(QStringLiteral("Something went wrong on our end. Please try again "
                                             "shortly.")));
        m_app->saveScreenshots(QStringLiteral("home_error"), SupportedLocale::en);
        // An empty fault clears the failure before Retry is pressed.
        QVERIFY(m_rig->server().setFault("GET", "/api/my-books", {}));
        // The Retry button is searched for inside the error view only.
        QQuickItem* retry = LibraryScreen::findButton(error, QStringLiteral("Retry"));
        QVERIFY(retry);
        m_app->click(retry);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("homeGreeting")),
                                  QStringLiteral("Welcome, Omar!"), 10000);
        // After a successful retry the error view is gone.
        QVERIFY(findItem(QStringLiteral("homeError")) == nullptr);
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestHomeViewGui)
#include "tst_home_view_gui.moc"
