#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"
#include "features/library/data/datasources/library_book_store.h"
#include "features/library/domain/usecases/library_usecases.h"
#include "library_screen_support.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"
#include "support/window_test_rig.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using LibraryScreen::findButton;
using LibraryScreen::findNamedBelow;
using LibraryScreen::visibleTexts;

// The library screen's loading, empty, error and cached states in the whole window, against the
// local platform server. Every test starts the application afresh on a new in-memory store and
// application-support folder; the server keeps running and is reset after each test.
class TestLibraryStatesGui : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestRig> m_rig;
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<InMemorySecureTokenStorage> m_secrets;
    AppWindowFixture* m_app = nullptr;

    // Long enough for the screenshots of a loading screen when they are taken.
    [[nodiscard]] static int slowAnswerMs() {
        return qEnvironmentVariableIsEmpty("TALLOWMERE_SCREENSHOTS") ? 2500 : 7000;
    }

    // Starts the application on the current store; `beforeWindow` runs once the registry is
    // filled (signing in there, as a restored session would, lands on the home screen).
    void startApp(const std::function<void()>& beforeWindow,
                  const std::optional<SeededAccount>& account = std::nullopt) {
        ServiceLocatorOptions options = m_rig->options(m_storage);
        options.secureStorage = m_secrets;
        QVERIFY(m_rig->open(std::move(options), account, beforeWindow));
        m_app = m_rig->app();
    }
    void startSignedIn(const SeededAccount& account) { startApp({}, account); }
    // Closes the application as the end of the process would (the book list goes with the
    // registry); the stores and the installed books stay.
    void closeApp() {
        m_app = nullptr;
        m_rig->close();
    }

    [[nodiscard]] QQuickItem* findItem(const QString& name) const {
        return m_app->findItem(name, true);
    }
    [[nodiscard]] QQuickItem* skeleton() const { return m_app->findItem("librarySkeleton"); }
    [[nodiscard]] QString countText() const {
        QQuickItem* count = m_app->findItem("libraryCount");
        return count ? count->property("text").toString() : QString();
    }
    // The status badge of a book's card, or "" while the card is not shown.
    [[nodiscard]] QString badgeText(const QString& bookId) const {
        QQuickItem* card = findItem("bookCard_" + bookId);
        QQuickItem* badge = card ? findNamedBelow(card, "bookStatusBadge") : nullptr;
        return badge ? badge->property("text").toString() : QString();
    }
    // Waits for the library request in flight (the screen's own; a finished one is asked
    // again) and returns its result.
    static ApiResult<QList<BookEntity>> awaitLibraryRequest() {
        return runTask(ServiceRegistry::instance().get<GetLibraryBooksUseCase>()->call());
    }
    [[nodiscard]] QString cacheKey() const {
        const auto& account =
            ServiceRegistry::instance().get<CurrentSessionService>()->currentAccount();
        return "library_cache_books_" + (account ? account->id : QStringLiteral("guest"));
    }
    [[nodiscard]] bool noContentDialogShown() const {
        return visibleTexts(m_app->window()->contentItem())
            .contains(QStringLiteral("This book has no data available right now."));
    }
    void saveScreenshots(const QString& name) const {
        m_app->saveScreenshots(name, SupportedLocale::en);
    }

    static QJsonObject serverError() {
        return {{"type", "respond"},
                {"status", 500},
                {"body", R"({"status":false,"message":"Database unavailable"})"},
                {"content_type", "application/json"}};
    }
    static QJsonObject droppedConnection() { return {{"type", "close"}}; }

private Q_SLOTS:
    void initTestCase() {
        m_rig = std::make_unique<WindowTestRig>();
        QVERIFY(m_rig->isServerRunning());
    }

    void init() {
        QVERIFY(m_rig->useFreshSupportDir());
        m_storage = WindowTestRig::store();
        m_secrets = std::make_shared<InMemorySecureTokenStorage>();
    }

    void cleanup() {
        closeApp();
        QVERIFY(m_rig->server().reset());
    }

    void cleanupTestCase() { m_rig.reset(); }

    // A slow first load shows the skeleton, announced as loading, until the books arrive.
    void slowFirstLoadShowsTheSkeletonThenTheBooks() {
        QVERIFY(m_rig->server().setFault("GET", "/api/my-books",
                                         {{"type", "delay"}, {"ms", slowAnswerMs()}}));
        startSignedIn(SeededAccounts::mona);
        m_app->router()->go(Routes::library);

        // Not at once: a load that ends within a moment shows no skeleton at all.
        QVERIFY(!skeleton());
        QPointer<QQuickItem> loading;
        QTRY_VERIFY((loading = skeleton()) != nullptr);
        QVERIFY(loading->property("active").toBool());
        QCOMPARE(loading->property("label").toString(), QStringLiteral("Loading…"));
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(loading);
        QVERIFY(announced);
        QCOMPARE(announced->text(QAccessible::Name), QStringLiteral("Loading…"));
        QVERIFY(!findItem("libraryError"));
        QVERIFY(!findItem("libraryEmpty"));
        QVERIFY(!findItem("bookCard_1"));
        saveScreenshots(QStringLiteral("library_loading"));

        // The placeholders are drawn, not live: neither a tap on a placeholder card nor a sort
        // chosen in the hidden header may leave the skeleton or open anything.
        QQuickItem* placeholderCard = m_app->findItem("bookCard_placeholder0");
        QVERIFY(placeholderCard);
        m_app->click(placeholderCard);
        QVERIFY(!noContentDialogShown());
        if (noContentDialogShown()) {
            QTest::keyClick(m_app->window(), Qt::Key_Escape);
            QTRY_VERIFY(!noContentDialogShown());
        }
        QVERIFY(loading->property("active").toBool());

        const auto isCombo = [](QQuickItem* item) { return item->inherits("QQuickComboBox"); };
        QQuickItem* combo = LibraryScreen::findBelow(loading, isCombo);
        QVERIFY(combo);
        auto* popup = combo->property("popup").value<QObject*>();
        QVERIFY(popup);
        m_app->click(combo);
        // Waits only as long as a live drop-down takes to open.
        if (QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, 1000)) {
            QTest::keyClick(m_app->window(), Qt::Key_Down);
            QTest::keyClick(m_app->window(), Qt::Key_Return);
        }
        QVERIFY(loading->property("active").toBool());
        QVERIFY2(!findItem("bookCard_1"), "the books came before the checks of the skeleton");

        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_1"), slowAnswerMs() + 10000);
        QTRY_VERIFY(!loading);
        QCOMPARE(countText(), QStringLiteral("4 books in your library"));
        QVERIFY(!findItem("libraryError"));
        // A load that started from nothing brings the default order back.
        QQuickItem* sort = m_app->findItem("librarySort", true);
        QVERIFY(sort);
        QCOMPARE(LibraryScreen::findBelow(sort, isCombo)->property("currentIndex").toInt(), 0);
    }

    // No books: the empty view, whose button opens the code sheet; a redeemed code then
    // replaces the empty view with the list.
    void emptyLibraryLeadsToTheCodeSheet() {
        startSignedIn(SeededAccounts::nour);
        m_app->router()->go(Routes::library);

        QQuickItem* empty = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((empty = findItem("libraryEmpty")) != nullptr, 10000);
        const QStringList texts = visibleTexts(empty);
        QVERIFY2(texts.contains(QStringLiteral("No books here yet")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Unlock a book with its access code and it'll show "
                                              "up right here ready for you to read.")));
        QVERIFY(!findItem("librarySkeleton"));
        QVERIFY(!findItem("libraryError"));
        saveScreenshots(QStringLiteral("library_empty"));

        QQuickItem* add = findButton(empty, QStringLiteral("Add a book code"));
        QVERIFY(add);
        m_app->click(add);
        QQuickItem* field = nullptr;
        QTRY_VERIFY((field = findItem("accessCodeField")) != nullptr);
        field->setProperty("text", QStringLiteral("TMB-SCIE-6666"));
        QQuickItem* unlock = findItem("accessCodeUnlock");
        QVERIFY(unlock);
        QTRY_VERIFY(unlock->property("hasAction").toBool());
        m_app->click(unlock);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_6"), 10000);
        QVERIFY(!findItem("libraryEmpty"));
        QCOMPARE(countText(), QStringLiteral("1 book in your library"));
    }

    void firstLoadFailureShowsTheErrorAndRetryLoads_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error")
            << serverError()
            << QStringLiteral("Something went wrong on our end. Please try again shortly.");
        QTest::newRow("dropped connection")
            << droppedConnection() << QStringLiteral("No internet connection.");
    }

    // Nothing cached and the server failing: the error view with the failure's text, never the
    // server's own words; its retry loads the books once the server answers again.
    void firstLoadFailureShowsTheErrorAndRetryLoads() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        QVERIFY(m_rig->server().setFault("GET", "/api/my-books", fault));
        startSignedIn(SeededAccounts::mona);
        m_app->router()->go(Routes::library);

        QQuickItem* error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = findItem("libraryError")) != nullptr, 10000);
        const QStringList texts = visibleTexts(error);
        QVERIFY2(texts.contains(message), qPrintable(texts.join('|')));
        QVERIFY(!texts.join(' ').contains(QStringLiteral("Database unavailable")));
        QVERIFY(!findItem("librarySkeleton"));
        QVERIFY(!findItem("bookCard_1"));
        if (QByteArray(QTest::currentDataTag()) == "server error") {
            saveScreenshots(QStringLiteral("library_error"));
        }

        QVERIFY(m_rig->server().setFault("GET", "/api/my-books", {}));
        QQuickItem* retry = findButton(error, QStringLiteral("Retry"));
        QVERIFY(retry);
        m_app->click(retry);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_1"), 10000);
        QVERIFY(!findItem("libraryError"));
        QCOMPARE(countText(), QStringLiteral("4 books in your library"));
    }

    void restartWithTheServerDownShowsTheCache_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("server error") << serverError();
        QTest::newRow("dropped connection") << droppedConnection();
    }

    // A remembered session and a list loaded in an earlier run: with every API request failing,
    // the next start shows the cached books at once and never the error view.
    void restartWithTheServerDownShowsTheCache() {
        QFETCH(QJsonObject, fault);
        startSignedIn(SeededAccounts::mona);
        m_app->router()->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_4"), 10000);
        const QString key = cacheKey();
        QTRY_VERIFY(m_storage->getString(key).has_value());
        closeApp();

        QVERIFY(m_rig->server().setFault("*", "/api/*", fault));
        bool restored = false;
        startApp([&restored] {
            auto& registry = ServiceRegistry::instance();
            const auto account = runTask(registry.get<RestoreSessionUseCase>()->call());
            if (account) {
                registry.get<CurrentSessionService>()->setCurrentAccount(*account);
                restored = true;
            }
        });
        QVERIFY(restored);
        m_app->router()->go(Routes::library);
        // Before any answer could have come: the cached list, and no skeleton was ever made.
        QVERIFY(!skeleton());
        QCOMPARE(countText(), QStringLiteral("4 books in your library"));
        QTRY_VERIFY(findItem("bookCard_1"));

        const auto result = awaitLibraryRequest();
        QVERIFY(result.isSuccess());
        QCOMPARE(result.data().size(), 4);
        QTRY_VERIFY(findItem("bookCard_4"));
        QVERIFY(!findItem("libraryError"));
        QVERIFY(!skeleton());
        QCOMPARE(countText(), QStringLiteral("4 books in your library"));
    }

    // Signing out and in again as the same user while the server is slow: the cached list
    // shows before the server answers, with the book installed in the first session still
    // installed.
    void signingBackInShowsTheCachedListWithItsInstalledBook() {
        startSignedIn(SeededAccounts::mona);
        AppRouter* router = m_app->router();
        router->go(Routes::library);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("bookCard_2"), 10000);
        QCOMPARE(badgeText("2"), QStringLiteral("Download"));
        QQuickItem* card = findItem("bookCard_2");
        QTest::mouseClick(
            m_app->window(), Qt::LeftButton, Qt::NoModifier,
            card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(badgeText("2"), QStringLiteral("Downloaded"), 20000);

        router->go(Routes::home);
        QQuickItem* signOut = nullptr;
        QTRY_VERIFY((signOut = findItem("signOutButton")) != nullptr);
        m_app->click(signOut);
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), Routes::welcome, 10000);
        QTRY_VERIFY(ServiceRegistry::instance().get<LibraryBookStore>()->isEmpty());

        const int slowMs = 3000;
        QVERIFY(
            m_rig->server().setFault("GET", "/api/my-books", {{"type", "delay"}, {"ms", slowMs}}));
        QElapsedTimer sinceSignIn;
        sinceSignIn.start();
        QVERIFY(WindowTestRig::signIn(SeededAccounts::mona));
        router->go(Routes::library);
        QVERIFY(!skeleton());
        QCOMPARE(countText(), QStringLiteral("4 books in your library"));
        QTRY_VERIFY(findItem("bookCard_2"));
        const QString badgeBeforeAnswer = badgeText("2");
        QVERIFY2(sinceSignIn.elapsed() < slowMs, "the server may have answered already");
        // The cached list follows downloads finished since the last load.
        QCOMPARE(badgeBeforeAnswer, QStringLiteral("Downloaded"));

        const auto result = awaitLibraryRequest();
        QVERIFY(result.isSuccess());
        QTRY_COMPARE(badgeText("2"), QStringLiteral("Downloaded"));
        QVERIFY(!skeleton());
        QVERIFY(!findItem("libraryError"));
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestLibraryStatesGui)
#include "tst_library_states_gui.moc"
