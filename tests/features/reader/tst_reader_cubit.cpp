/*
 * Drives ReaderCubit with fakes: a content use case whose outcome the test picks, a repository
 * that records saved positions, a window service that records fullscreen calls and outside
 * openings, a manual timer factory, and a factory that makes a FakeController for each opening.
 * Tests open a book, then play the web view's load states and page messages by hand. They check
 * the cubit's state, the scripts sent to the page, the positions saved and how often stateChanged
 * fires. init rebuilds everything, so each test starts from a new cubit in the loading state.
 */
#include "core/network/timer_factory.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/window_service.h"
#include "features/reader/domain/usecases/get_book_content_usecase.h"
#include "features/reader/presentation/reader_cubit.h"
#include "reader_test_fakes.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using Kind = NetworkStatusSource::ConnectionKind;
using namespace std::chrono_literals;

namespace {

// A web view that only records what it is asked. Loads are prefixed local: or remote:, and scripts
// and zoom factors are kept in order. send and post stand in for the view's own load-state and
// message signals.
class FakeController : public ReaderWebViewController {
public:
    // When set, initialize throws a copy of it instead of finishing, which openingFailures expects
    // to see as an error state.
    std::optional<ReaderWebViewUnavailableException> initFailure;
    QStringList loads;
    QStringList scripts;
    QList<double> zooms;
    // Counts dispose calls; tests expect exactly one for each view once the cubit lets it go.
    int disposed = 0;

    QCoro::Task<> initialize() override {
        if (initFailure) {
            throw *initFailure;
        }
        co_return;
    }
    QCoro::Task<> loadLocalFile(QString path, QString) override {
        loads << QStringLiteral("local:") + path;
        co_return;
    }
    QCoro::Task<> loadUrl(QString url) override {
        loads << QStringLiteral("remote:") + url;
        co_return;
    }
    QCoro::Task<> executeScript(QString script) override {
        scripts << script;
        co_return;
    }
    QCoro::Task<> setZoomFactor(double factor) override {
        zooms << factor;
        co_return;
    }
    void buildView(QQuickItem*) override {}
    // Emits closed as a real view would when it is torn down.
    QCoro::Task<> dispose() override {
        ++disposed;
        Q_EMIT closed();
        co_return;
    }
    void send(ReaderWebViewLoadState state) { Q_EMIT loadStateChanged(state); }
    void post(const QVariantMap& message) { Q_EMIT messageReceived(message); }
};

// How FakeGetContent answers: with content, with nothing, or by throwing one of two exceptions.
enum class Outcome { content, nothing, notDownloaded, unavailable };

class FakeGetContent : public GetBookContentUseCase {
public:
    FakeGetContent()
        : GetBookContentUseCase(nullptr, nullptr) {}
    Outcome outcome = Outcome::content;
    ReaderBookContent content;
    // Reads outcome on each call, so a test can change the answer between two openings.
    QCoro::Task<std::optional<ReaderBookContent>> call(QString) override {
        switch (outcome) {
        case Outcome::nothing:
            co_return std::nullopt;
        case Outcome::notDownloaded:
            throw BookNotDownloadedException();
        case Outcome::unavailable:
            throw BookContentUnavailableException();
        case Outcome::content:
            break;
        }
        // A copy: QCoro moves a returned lvalue out of where it lives.
        ReaderBookContent copy = content;
        co_return copy;
    }
};

// A downloaded book 7 with an installed index page and the given saved start page, and no remote
// URL.
ReaderBookContent localContent(int startPage = 1) {
    ReaderBookContent content;
    content.book.id = QStringLiteral("7");
    content.book.title = QStringLiteral("Seven");
    content.book.downloadStatus = BookDownloadStatus::downloaded;
    content.localPath = QStringLiteral("/books/guest/7/index.html");
    content.startPage = startPage;
    return content;
}

// Book 7 served from a URL with no local path, so the cubit loads it remotely and has that URL to
// offer outside.
ReaderBookContent remoteContent(int startPage = 1) {
    ReaderBookContent content;
    content.book.id = QStringLiteral("7");
    content.book.title = QStringLiteral("Seven");
    content.remoteUrl = QStringLiteral("https://books.example/7/index.html");
    content.startPage = startPage;
    return content;
}

// Builds a page message. An invalid QVariant leaves its key out, which is how the no-total rows
// drop a field.
QVariantMap page(const QVariant& current, const QVariant& total) {
    QVariantMap message{{QStringLiteral("type"), QStringLiteral("page")}};
    if (current.isValid()) {
        message.insert(QStringLiteral("current"), current);
    }
    if (total.isValid()) {
        message.insert(QStringLiteral("total"), total);
    }
    return message;
}

} // namespace

// Lets the data-driven tables carry Outcome in a QTest column.
Q_DECLARE_METATYPE(Outcome)

class TestReaderCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so all counters and lists start empty. The connectivity
    // service gets its own ManualTimerFactory rather than m_timers, so hasActive on m_timers
    // counts only the cubit's timers. Its server check always answers unreachable.
    void init() {
        m_getContent = std::make_shared<FakeGetContent>();
        m_repository = std::make_shared<RecordingReaderRepository>();
        m_window = std::make_shared<RecordingWindowService>();
        m_timers = std::make_shared<ManualTimerFactory>();
        m_source = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        m_connectivity = std::make_shared<ConnectivityService>(
            m_source, [] { return unreachableServer(); }, std::make_shared<ManualTimerFactory>());
        m_controllers.clear();
        m_nextInitFailure.reset();
        // Each call of the controller factory makes a new FakeController carrying the failure
        // armed in m_nextInitFailure at that moment. It keeps the controller in m_controllers, so
        // tests can reach every view the cubit made.
        m_cubit = std::make_unique<ReaderCubit>(
            m_getContent, m_repository, m_connectivity, m_window,
            [this] {
                auto controller = std::make_shared<FakeController>();
                controller->initFailure = m_nextInitFailure;
                m_controllers << controller;
                return controller;
            },
            m_timers);
    }
    // Destroys the cubit after each test; the fakes are replaced on the next init.
    void cleanup() { m_cubit.reset(); }

    void openingFailures_data() {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<int>("initFailure"); // -1 none, else the cause
        QTest::addColumn<bool>("withoutPath");
        QTest::addColumn<ReaderErrorReason>("reason");
        QTest::addColumn<bool>("canRetry");
        QTest::addColumn<QString>("externalUrl");
        const QString none;
        const QString remoteUrl = QStringLiteral("https://books.example/7/index.html");
        const QString fileUrl = QStringLiteral("file:///books/guest/7/index.html");
        // The first three rows fail before any view exists, so there is no external URL. The rows
        // with an init failure cast 0, 1 and 2 to the cause and keep the address the content had:
        // a file URL for local content, the remote URL otherwise.
        QTest::newRow("not in library") << Outcome::nothing << false << -1 << false
                                        << ReaderErrorReason::notFound << true << none;
        QTest::newRow("not downloaded") << Outcome::notDownloaded << false << -1 << false
                                        << ReaderErrorReason::notDownloaded << false << none;
        QTest::newRow("no content") << Outcome::unavailable << false << -1 << false
                                    << ReaderErrorReason::contentUnavailable << false << none;
        QTest::newRow("runtime missing, local")
            << Outcome::content << false << 0 << false << ReaderErrorReason::webViewRuntimeMissing
            << true << fileUrl;
        QTest::newRow("unsupported system, remote")
            << Outcome::content << true << 1 << false << ReaderErrorReason::webViewUnsupported
            << false << remoteUrl;
        QTest::newRow("creation failed") << Outcome::content << true << 2 << false
                                         << ReaderErrorReason::displayFailed << true << remoteUrl;
        // Local content with its path removed: nothing can be loaded, so the result is openFailed
        // with retry allowed and nothing to open outside.
        QTest::newRow("installed without index page")
            << Outcome::content << false << -1 << true << ReaderErrorReason::openFailed << true
            << none;
    }
    // Arms the fake, opens book 7 once and checks every field of the ReaderError. Then
    // openExternally, called from the error state, must open exactly the row's URL or nothing.
    void openingFailures() {
        QFETCH(Outcome, outcome);
        QFETCH(bool, remote);
        QFETCH(int, initFailure);
        QFETCH(bool, withoutPath);
        QFETCH(ReaderErrorReason, reason);
        QFETCH(bool, canRetry);
        QFETCH(QString, externalUrl);
        m_getContent->outcome = outcome;
        m_getContent->content = remote ? remoteContent() : localContent();
        if (withoutPath) {
            m_getContent->content.localPath.reset();
        }
        // Casts the column's int to the cause enum; -1 lets the next view initialize normally.
        if (initFailure >= 0) {
            m_nextInitFailure.emplace(static_cast<ReaderWebViewUnavailableCause>(initFailure));
        }
        runTask(m_cubit->openBook(QStringLiteral("7")));
        const auto* error = std::get_if<ReaderError>(&m_cubit->state());
        QVERIFY(error);
        QCOMPARE(error->reason, reason);
        QCOMPARE(error->canRetry, canRetry);
        QCOMPARE(error->externalUrl.value_or(QString()), externalUrl);
        // Every web view that was made is released again.
        for (const auto& controller : m_controllers) {
            QCOMPARE(controller->disposed, 1);
        }
        runTask(m_cubit->openExternally());
        QCOMPARE(m_window->opened,
                 externalUrl.isEmpty() ? QStringList() : QStringList{externalUrl});
        // A file address goes out only with the installed page it was built from.
        if (externalUrl.startsWith(QStringLiteral("file:"))) {
            QCOMPARE(m_window->ownFiles, QStringList{QStringLiteral("/books/guest/7/index.html")});
        } else if (!externalUrl.isEmpty()) {
            QCOMPARE(m_window->ownFiles, QStringList{QString()});
        }
    }

    // An offline local book saved at page 6. The ready state appears while the page still loads,
    // with a 20-second load timer running, and the jump to page 6 is sent only once the view
    // reports ready.
    void localBookOpensLoadsAndMovesToSavedPage() {
        m_getContent->content = localContent(6);
        // Changes the network kind without notifying anyone, so the cubit finds itself offline
        // when it opens.
        m_source->setKindsSilently({Kind::none});
        runTask(m_cubit->openBook(QStringLiteral("7")));
        const auto* ready = std::get_if<ReaderReady>(&m_cubit->state());
        QVERIFY(ready);
        QCOMPARE(ready->currentPage, 6);
        QCOMPARE(ready->totalPages, 1);
        QCOMPARE(ready->zoomFactor, 1.0);
        QVERIFY(!ready->isOnline);
        QVERIFY(ready->isContentLoading);
        QVERIFY(!ready->isRemoteContent);
        QVERIFY(!ready->externalUrl);
        auto controller = m_controllers.constLast();
        QCOMPARE(controller->loads, QStringList{QStringLiteral("local:/books/guest/7/index.html")});
        QVERIFY(m_timers->hasActive(20s));

        controller->send(ReaderWebViewLoadState::loading);
        QVERIFY(m_cubit->isContentLoading());
        controller->send(ReaderWebViewLoadState::ready);
        QVERIFY(!m_cubit->isContentLoading());
        QVERIFY(!m_timers->hasActive(20s));
        QCOMPARE(controller->scripts, QStringList{QStringLiteral("window.readerGoToPage(6)")});
        // Books with one file per page make every page turn a new document: those loads are
        // the reader's own navigation and never move it back to the saved page.
        controller->post(page(6, 9));
        controller->post(page(7, 9));
        controller->send(ReaderWebViewLoadState::ready);
        QCOMPARE(controller->scripts.size(), 1);
        QCOMPARE(m_cubit->currentPage(), 7);
    }

    // A remote book is loaded by its URL, and the jump to saved page 8 follows the ready state.
    // The cubit is then online with an external URL to offer.
    void remoteBookResumesAtItsSavedPage() {
        m_getContent->content = remoteContent(8);
        runTask(m_cubit->openBook(QStringLiteral("7")));
        auto controller = m_controllers.constLast();
        QCOMPARE(controller->loads,
                 QStringList{QStringLiteral("remote:https://books.example/7/index.html")});
        controller->send(ReaderWebViewLoadState::ready);
        QCOMPARE(controller->scripts, QStringList{QStringLiteral("window.readerGoToPage(8)")});
        QVERIFY(m_cubit->isOnline());
        QVERIFY(m_cubit->isRemoteContent());
        QVERIFY(m_cubit->hasExternalUrl());
    }

    // Reopening at a saved page: what the page reports before the jump is not saved, the jump
    // is clamped to the total the page reported, and the first report after it is taken even
    // when the jump could not land.
    void reopeningKeepsTheSavedPosition_data() {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QVariantMap>("beforeJump");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QVariantMap>("afterJump");
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("saved");
        // An empty map means no report arrives before the jump.
        const QVariantMap none;
        // Saved page 3 fits the reported total of 6, and the landing report matches the saved
        // position, so nothing new is saved.
        QTest::newRow("jump lands") << 3 << page(1, 6) << QStringLiteral("window.readerGoToPage(3)")
                                    << page(3, 6) << 3 << QList<int>{};
        // Saved page 10 but the page reported 6 pages: the jump is clamped to 6, and landing on 6
        // differs from the saved 10, so it is saved.
        QTest::newRow("saved page past a new total")
            << 10 << page(1, 6) << QStringLiteral("window.readerGoToPage(6)") << page(6, 6) << 6
            << QList<int>{6};
        // No total known yet, so the jump asks for 10 unchanged. The page stays on 1, and that
        // first report is taken and saved.
        QTest::newRow("jump cannot land")
            << 10 << none << QStringLiteral("window.readerGoToPage(10)") << page(1, 6) << 1
            << QList<int>{1};
    }
    void reopeningKeepsTheSavedPosition() {
        QFETCH(int, startPage);
        QFETCH(QVariantMap, beforeJump);
        QFETCH(QString, script);
        QFETCH(QVariantMap, afterJump);
        QFETCH(int, page);
        QFETCH(QList<int>, saved);
        m_getContent->content = localContent(startPage);
        runTask(m_cubit->openBook(QStringLiteral("7")));
        auto controller = m_controllers.constLast();
        // A report before ready leaves the current page at the saved one but takes its total.
        if (!beforeJump.isEmpty()) {
            controller->post(beforeJump);
            QCOMPARE(m_cubit->currentPage(), startPage);
            QCOMPARE(m_cubit->totalPages(), beforeJump.value(QStringLiteral("total")).toInt());
        }
        controller->send(ReaderWebViewLoadState::ready);
        QCOMPARE(controller->scripts, QStringList{script});
        controller->post(afterJump);
        QCOMPARE(m_cubit->currentPage(), page);
        // Only the page numbers are compared here; the book id and total are covered by
        // pageMessages.
        QList<int> savedPages;
        for (const auto& entry : m_repository->saved) {
            savedPages << std::get<1>(entry);
        }
        QCOMPARE(savedPages, saved);
        // Saving goes on with the reader's own moves.
        runTask(m_cubit->nextPage());
        // The leading :: reaches the helper, because the local int named page hides it.
        controller->post(::page(page + 1, 6));
        QCOMPARE(std::get<1>(m_repository->saved.constLast()), page + 1);
    }

    // The cubit starts from the window's fullscreen state and follows the watcher. After close,
    // window changes no longer publish a state.
    void fullscreenFollowsTheWindow() {
        m_window->windowFullScreen = true;
        openOnPage(2, 5);
        // Already in fullscreen when the book opened.
        QVERIFY(m_cubit->isFullscreen());
        // Left by Escape or the system: the next toggle enters it again.
        m_window->windowChanges(false);
        QVERIFY(!m_cubit->isFullscreen());
        // Only one recorded setFullScreen(true): the leave played by windowChanges is not a call
        // on the service.
        runTask(m_cubit->toggleFullscreen());
        QCOMPARE(m_window->fullScreen, QList<bool>{true});
        QVERIFY(m_cubit->isFullscreen());
        runTask(m_cubit->close());
        // The spy starts after close so it counts only what the later window change causes.
        QSignalSpy changed(m_cubit.get(), &ReaderCubit::stateChanged);
        m_window->windowChanges(false);
        QCOMPARE(changed.count(), 0);
    }

    // Each row posts one message to a book open on page 4 of 10. A new current page is both saved
    // and published, and a new total alone is published but not saved. Text numbers, non-positive
    // pages, missing totals, NaN, values beyond int range and messages of another or no type leave
    // 4 of 10 untouched.
    void pageMessages_data() {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("published");
        QTest::newRow("next page") << page(5, 40) << 5 << 40 << true << true;
        QTest::newRow("same page, new total: not saved") << page(4, 99) << 4 << 99 << false << true;
        QTest::newRow("same page, same total") << page(4, 10) << 4 << 10 << false << false;
        // 3.9 and 40.7 truncate to 3 of 40, which is a new page, so it is saved.
        QTest::newRow("reals truncate") << page(3.9, 40.7) << 3 << 40 << true << true;
        QTest::newRow("number as text")
            << page(QStringLiteral("5"), 40) << 4 << 10 << false << false;
        QTest::newRow("page zero") << page(0, 40) << 4 << 10 << false << false;
        QTest::newRow("negative") << page(-2, 40) << 4 << 10 << false << false;
        QTest::newRow("no total") << page(5, QVariant()) << 4 << 10 << false << false;
        QTest::newRow("not a number")
            << page(std::numeric_limits<double>::quiet_NaN(), 40) << 4 << 10 << false << false;
        // 1e12 does not fit an int, so the whole message is dropped rather than clamped.
        QTest::newRow("too large") << page(1e12, 1e12) << 4 << 10 << false << false;
        QTest::newRow("other type")
            << QVariantMap{{QStringLiteral("type"), QStringLiteral("readerDiagnostic")},
                           {QStringLiteral("current"), 5},
                           {QStringLiteral("total"), 40}}
            << 4 << 10 << false << false;
        QTest::newRow("no type") << QVariantMap{{QStringLiteral("current"), 5}} << 4 << 10 << false
                                 << false;
    }
    void pageMessages() {
        QFETCH(QVariantMap, message);
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(bool, saved);
        QFETCH(bool, published);
        openOnPage(4, 10);
        m_repository->saved.clear();
        // Started after opening, so it counts only this message's effect.
        QSignalSpy changed(m_cubit.get(), &ReaderCubit::stateChanged);
        m_controllers.constLast()->post(message);
        QCOMPARE(m_cubit->currentPage(), current);
        QCOMPARE(m_cubit->totalPages(), total);
        QCOMPARE(changed.count(), published ? 1 : 0);
        QCOMPARE(m_repository->saved.size(), saved ? 1 : 0);
        if (saved) {
            // The saved tuple carries the book id with the accepted page and total.
            QCOMPARE(m_repository->saved[0], std::make_tuple(QStringLiteral("7"), current, total));
        }
    }

    // Requests are clamped to the range 1 to the total of 40: 0 becomes 1 and 99 becomes 40.
    void goToPageStaysInTheBook_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("script");
        QTest::newRow("zero") << 0 << QStringLiteral("window.readerGoToPage(1)");
        QTest::newRow("past the end") << 99 << QStringLiteral("window.readerGoToPage(40)");
        QTest::newRow("inside") << 12 << QStringLiteral("window.readerGoToPage(12)");
    }
    void goToPageStaysInTheBook() {
        QFETCH(int, requested);
        QFETCH(QString, script);
        openOnPage(1, 40);
        runTask(m_cubit->goToPage(requested));
        QCOMPARE(m_controllers.constLast()->scripts.constLast(), script);
        // The page's own message brings the new number.
        QCOMPARE(m_cubit->currentPage(), 1);
    }

    // On the last page, next still sends 40 rather than 41. previous then goes from the unchanged
    // 40 to 39, because no page message moved the current page in between.
    void nextAndPreviousPage() {
        openOnPage(40, 40);
        auto controller = m_controllers.constLast();
        runTask(m_cubit->nextPage());
        runTask(m_cubit->previousPage());
        QCOMPARE(controller->scripts, (QStringList{QStringLiteral("window.readerGoToPage(40)"),
                                                   QStringLiteral("window.readerGoToPage(39)")}));
    }

    // Zoom moves in quarter steps between 0.5 and 2.0. From 1.0, zooming out gives 0.75, then 0.5,
    // and stays there. Seven steps in from 0.5 would reach 2.25, so it stops at 2.0, and the view
    // receives 2.0 as well.
    void zoomStaysBetweenHalfAndDouble() {
        m_getContent->content = localContent();
        runTask(m_cubit->openBook(QStringLiteral("7")));
        QList<double> seen;
        for (int i = 0; i < 3; ++i) {
            runTask(m_cubit->zoomOut());
            seen << m_cubit->zoomFactor();
        }
        QCOMPARE(seen, (QList<double>{0.75, 0.5, 0.5}));
        for (int i = 0; i < 7; ++i) {
            runTask(m_cubit->zoomIn());
        }
        QCOMPARE(m_cubit->zoomFactor(), 2.0);
        QCOMPARE(m_controllers.constLast()->zooms.constLast(), 2.0);
        runTask(m_cubit->resetZoom());
        QCOMPARE(m_cubit->zoomFactor(), 1.0);
        // zoomText writes the factor as a whole percentage for the locale: 1.25 becomes 125%.
        QCOMPARE(ReaderCubit::zoomText(QStringLiteral("en"), 1.25), QStringLiteral("125%"));
        QCOMPARE(ReaderCubit::zoomText(QStringLiteral("en"), 2.0), QStringLiteral("200%"));
        QCOMPARE(ReaderCubit::zoomText(QStringLiteral("en"), 0.5), QStringLiteral("50%"));
    }

    void loadTimeOut_data() {
        QTest::addColumn<bool>("remote");
        QTest::newRow("local") << false;
        QTest::newRow("remote") << true;
    }
    // With no ready state, the timer fires at exactly 20 seconds. At 19 the state is still ready;
    // at 20 it becomes a retryable display failure and the view is disposed. The failure keeps an
    // external URL only for the remote book.
    void loadTimeOut() {
        QFETCH(bool, remote);
        m_getContent->content = remote ? remoteContent() : localContent();
        runTask(m_cubit->openBook(QStringLiteral("7")));
        auto controller = m_controllers.constLast();
        m_timers->advance(19s);
        QVERIFY(std::holds_alternative<ReaderReady>(m_cubit->state()));
        m_timers->advance(1s);
        const auto* error = std::get_if<ReaderError>(&m_cubit->state());
        QVERIFY(error);
        QCOMPARE(error->reason, ReaderErrorReason::displayFailed);
        QVERIFY(error->canRetry);
        QCOMPARE(error->externalUrl.has_value(), remote);
        QCOMPARE(controller->disposed, 1);
        // A late completion changes nothing.
        controller->send(ReaderWebViewLoadState::ready);
        QVERIFY(std::holds_alternative<ReaderError>(m_cubit->state()));
    }

    // A ready load stops the timer, so even 60 seconds later nothing fails.
    void loadedBookIsNotTimedOut() {
        m_getContent->content = localContent();
        runTask(m_cubit->openBook(QStringLiteral("7")));
        m_controllers.constLast()->send(ReaderWebViewLoadState::ready);
        m_timers->advance(60s);
        QVERIFY(std::holds_alternative<ReaderReady>(m_cubit->state()));
    }

    // A navigation error becomes displayFailed with retry and the remote URL. The view is released
    // and the load timer stops.
    void navigationErrorShowsDisplayFailure() {
        m_getContent->content = remoteContent();
        runTask(m_cubit->openBook(QStringLiteral("7")));
        m_controllers.constLast()->send(ReaderWebViewLoadState::error);
        const auto* error = std::get_if<ReaderError>(&m_cubit->state());
        QVERIFY(error);
        QCOMPARE(*error, (ReaderError{ReaderErrorReason::displayFailed, true,
                                      QStringLiteral("https://books.example/7/index.html")}));
        QCOMPARE(m_controllers.constLast()->disposed, 1);
        QVERIFY(!m_timers->hasActive(20s));
    }

    // Opening again after an error asks the factory for a second, distinct view. The first view's
    // late ready no longer ends the loading.
    void retryUsesFreshControllerAndStartsOver() {
        m_getContent->content = localContent();
        runTask(m_cubit->openBook(QStringLiteral("7")));
        m_controllers.constLast()->send(ReaderWebViewLoadState::error);
        runTask(m_cubit->openBook(QStringLiteral("7")));
        QCOMPARE(m_controllers.size(), 2);
        QVERIFY(m_controllers[0] != m_controllers[1]);
        QVERIFY(m_cubit->isContentLoading());
        // The first view's late events are no longer heard.
        m_controllers[0]->send(ReaderWebViewLoadState::ready);
        QVERIFY(m_cubit->isContentLoading());
    }

    // Each saveBookmark saves the current 3 of 12, but only the first publishes a state, since the
    // bookmarked flag changes only once.
    void bookmarkFullscreenAndConnectivity() {
        openOnPage(3, 12);
        QSignalSpy changed(m_cubit.get(), &ReaderCubit::stateChanged);
        runTask(m_cubit->saveBookmark());
        runTask(m_cubit->saveBookmark());
        QCOMPARE(m_repository->saved.size(), 2);
        QCOMPARE(m_repository->saved[1], std::make_tuple(QStringLiteral("7"), 3, 12));
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_cubit->isBookmarked());

        // Two toggles from a windowed start call setFullScreen with true and then false.
        runTask(m_cubit->toggleFullscreen());
        runTask(m_cubit->toggleFullscreen());
        QCOMPARE(m_window->fullScreen, (QList<bool>{true, false}));
        QVERIFY(!m_cubit->isFullscreen());

        // Local content has nothing to open outside.
        runTask(m_cubit->openExternally());
        QVERIFY(m_window->opened.isEmpty());

        QVERIFY(m_cubit->isOnline());
        // change notifies, unlike setKindsSilently; the cubit may update later, so QTRY_VERIFY
        // waits for it.
        m_source->change({Kind::none});
        QTRY_VERIFY(!m_cubit->isOnline());
        m_source->change({Kind::ethernet});
        QTRY_VERIFY(m_cubit->isOnline());
    }

    // Before any book is open, the cubit stays loading, and these calls neither save a position
    // nor touch the window.
    void operationsOutsideReadyDoNothing() {
        runTask(m_cubit->zoomIn());
        runTask(m_cubit->goToPage(3));
        runTask(m_cubit->saveBookmark());
        runTask(m_cubit->toggleFullscreen());
        QVERIFY(std::holds_alternative<ReaderLoading>(m_cubit->state()));
        QVERIFY(m_repository->saved.isEmpty());
        QVERIFY(m_window->fullScreen.isEmpty());
    }

    // close disposes the view and stops the load timer. Afterwards the old view's messages and
    // load states publish nothing and save nothing.
    void closeReleasesTheViewAndIgnoresLateEvents() {
        m_getContent->content = localContent();
        runTask(m_cubit->openBook(QStringLiteral("7")));
        auto controller = m_controllers.constLast();
        runTask(m_cubit->close());
        QCOMPARE(controller->disposed, 1);
        QVERIFY(!m_timers->hasActive(20s));
        QSignalSpy changed(m_cubit.get(), &ReaderCubit::stateChanged);
        controller->post(page(2, 3));
        controller->send(ReaderWebViewLoadState::ready);
        QCOMPARE(changed.count(), 0);
        QVERIFY(m_repository->saved.isEmpty());
    }

private:
    // Opens the local book, reports ready and moves the cubit to the given page and total, then
    // clears saved positions so tests count only their own. For page 1 it reports page 2 first and
    // then 1, so the cubit moves off and back while taking the given total.
    void openOnPage(int current, int total) {
        m_getContent->content = localContent();
        runTask(m_cubit->openBook(QStringLiteral("7")));
        auto controller = m_controllers.constLast();
        controller->send(ReaderWebViewLoadState::ready);
        if (current != 1) {
            controller->post(page(current, total));
        } else {
            controller->post(page(2, total));
            controller->post(page(1, total));
        }
        QCOMPARE(m_cubit->currentPage(), current);
        QCOMPARE(m_cubit->totalPages(), total);
        m_repository->saved.clear();
    }

    std::shared_ptr<FakeGetContent> m_getContent;
    std::shared_ptr<RecordingReaderRepository> m_repository;
    std::shared_ptr<RecordingWindowService> m_window;
    std::shared_ptr<ManualTimerFactory> m_timers;
    std::shared_ptr<FakeNetworkStatusSource> m_source;
    std::shared_ptr<ConnectivityService> m_connectivity;
    // Every view the factory made, in order; the last one is the one the cubit currently uses.
    QList<std::shared_ptr<FakeController>> m_controllers;
    // Copied into each view made while it is set; cleared only by init.
    std::optional<ReaderWebViewUnavailableException> m_nextInitFailure;
    std::unique_ptr<ReaderCubit> m_cubit;
};

QTEST_GUILESS_MAIN(TestReaderCubit)
#include "tst_reader_cubit.moc"
