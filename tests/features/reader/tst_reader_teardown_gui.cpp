#include "book_fixture.h"
#include "reader_test_fakes.h"

#include "core/di/service_registry.h"
#include "core/network/timer_factory.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "core/services/window_service.h"
#include "features/reader/domain/usecases/get_book_content_usecase.h"
#include "features/reader/presentation/reader_cubit_host.h"
#include "features/reader/presentation/web_engine_reader_web_view_controller.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using Kind = NetworkStatusSource::ConnectionKind;

namespace {

constexpr int slow = 60000;
// Rounds per moment: the crash this guards against showed up once in a whole run.
constexpr int rounds = 6;
const QString baseRoute = QStringLiteral("/profile/edit");

// A book that is slow to load (its first script keeps the page loading for a while, so the
// reader can be left mid-load) and reports its pages. A restless one also never sits still: its
// frame navigates every few milliseconds, the page reloads itself now and then, and it tries to
// navigate again while it is being left.
class LeavingBookFixture {
public:
    explicit LeavingBookFixture(bool restless) {
        QDir(m_dir.path()).mkpath(QStringLiteral("books/guest/9"));
        write(QStringLiteral("frame.html"), "<!doctype html><p>frame</p>");
        QByteArray page = R"HTML(<!doctype html>
<html><head><meta charset="utf-8">
<script>var until = Date.now() + 150; while (Date.now() < until) {}</script>
</head><body>
<iframe id="frame" src="frame.html"></iframe>
<script>
var host = window.chrome.webview;
window.readerGoToPage = function (p) { host.postMessage({type: 'page', current: p, total: 5}); };
host.postMessage({type: 'page', current: 1, total: 5});
</script>
)HTML";
        if (restless) {
            page += R"HTML(<script>
var n = 0;
setInterval(function () {
  n++;
  document.getElementById('frame').src = 'frame.html?' + n;
  if (n % 20 === 0) location.replace('index.html?' + n);
}, 5);
window.addEventListener('pagehide', function () { location.href = 'index.html?hidden'; });
window.addEventListener('beforeunload', function () { location.href = 'index.html?unloading'; });
</script>
)HTML";
        }
        write(QStringLiteral("index.html"), page + "</body></html>\n");
    }

    [[nodiscard]] QString indexPath() const {
        return m_dir.filePath(QStringLiteral("books/guest/9/index.html"));
    }

private:
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(QStringLiteral("books/guest/9/") + name));
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the book");
        }
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

// The moment the reader is left, counted from the push of its route.
enum class Moment {
    sameTurn,          // before the screen has run a single event
    nextTurn,          // the screen exists, the book is being looked up
    viewMade,          // the web view exists and has its address, nothing loaded yet
    pageLoading,       // the engine is loading the page
    pageReporting,     // the page has loaded and sent its page messages
    pageNavigatingAway // a script of the page has just started a navigation
};

} // namespace

Q_DECLARE_METATYPE(Moment)

// The reader opened from the whole window and left again at once, at every moment of its
// opening, the way a user who taps a book and goes straight back does. Leaving must never let
// the web engine call into a screen that is already gone.
class TestReaderTeardownGui : public QObject {
    Q_OBJECT

    std::unique_ptr<AppWindowFixture> m_app;
    AppRouter* m_router = nullptr;
    std::shared_ptr<StubBookContent> m_content;
    QPointer<ReaderCubit> m_cubit;
    BookFixture m_book;
    LeavingBookFixture m_calm{false};
    LeavingBookFixture m_restless{true};

    [[nodiscard]] WebEngineReaderWebViewController* controller() const {
        return m_cubit ? qobject_cast<WebEngineReaderWebViewController*>(m_cubit->controller())
                       : nullptr;
    }
    [[nodiscard]] QQuickItem* view() const {
        auto* current = controller();
        return current ? current->view() : nullptr;
    }

    void useBook(const QString& indexPath) {
        ReaderBookContent content;
        content.book.id = QStringLiteral("7");
        content.book.title = QStringLiteral("Seven");
        content.book.downloadStatus = BookDownloadStatus::downloaded;
        content.localPath = indexPath;
        m_content->content = content;
    }

    // Opens the reader, waits for the moment, leaves, and checks that the reader and its view
    // are gone and the window still answers.
    void openAndLeave(Moment moment) {
        m_router->push(Routes::readerPath(QStringLiteral("7")));
        QCOMPARE(m_router->location(), Routes::readerPath(QStringLiteral("7")));
        switch (moment) {
        case Moment::sameTurn:
            break;
        case Moment::nextTurn:
            QCoreApplication::processEvents();
            break;
        case Moment::viewMade:
            QTRY_VERIFY_WITH_TIMEOUT(view() != nullptr, slow);
            break;
        case Moment::pageLoading:
            QTRY_VERIFY_WITH_TIMEOUT(view() && view()->property("loading").toBool(), slow);
            break;
        case Moment::pageReporting:
        case Moment::pageNavigatingAway:
            QTRY_VERIFY_WITH_TIMEOUT(m_cubit && m_cubit->totalPages() == 5, slow);
            break;
        }
        if (moment == Moment::pageNavigatingAway) {
            QVERIFY(view());
            // The navigation reaches the engine only after the screen has been left.
            QMetaObject::invokeMethod(view(), "runScript", Q_ARG(QVariant, -1),
                                      Q_ARG(QVariant, QStringLiteral("location.href = "
                                                                     "'index.html?away'")));
        }
        QPointer<QQuickItem> leftView = view();
        QPointer<WebEngineReaderWebViewController> leftController = controller();

        m_router->pop();
        QCOMPARE(m_router->location(), baseRoute);
        // The web view goes with the route, not on some later turn of the event loop.
        QVERIFY(!leftView);
        QTRY_VERIFY(m_app->findItem(QStringLiteral("readerView")) == nullptr);
        QTRY_VERIFY(!m_cubit);
        QTRY_VERIFY(!leftController);
        // Whatever the engine still had under way arrives now, with the screen gone.
        QTest::qWait(50);
        QVERIFY(m_app->window()->isExposed());
    }

private Q_SLOTS:
    void initTestCase() {
        m_content = std::make_shared<StubBookContent>();
        auto connectivity = std::make_shared<ConnectivityService>(
            std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi}),
            [] { return unreachableServer(); }, std::make_shared<ManualTimerFactory>());
        auto progress = std::make_shared<RecordingReaderRepository>();
        auto window = std::make_shared<RecordingWindowService>();
        // The cubit as the registry makes it, over a book this test chooses.
        ReaderCubitHost::setCubitProvider([this, connectivity, progress, window] {
            auto cubit =
                std::make_unique<ReaderCubit>(m_content, progress, connectivity, window, [] {
                    return std::shared_ptr<ReaderWebViewController>(
                        new WebEngineReaderWebViewController,
                        [](ReaderWebViewController* c) { c->deleteLater(); });
                });
            m_cubit = cubit.get();
            return cubit;
        });

        ServiceLocatorOptions options;
        options.apiBaseUrl = QStringLiteral("http://127.0.0.1:9");
        options.networkStatus = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        options.reachabilityCheck = [] { return unreachableServer(); };
        m_app = std::make_unique<AppWindowFixture>(std::move(options), [] {
            UserAccountEntity account;
            account.id = QStringLiteral("1");
            account.fullName = QStringLiteral("Mona Adel");
            account.username = QStringLiteral("mona.adel");
            ServiceRegistry::instance().get<CurrentSessionService>()->setCurrentAccount(account);
        });
        QVERIFY(m_app->isReady());
        m_router = m_app->router();
        m_app->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        m_router->go(baseRoute);
        QCOMPARE(m_router->location(), baseRoute);
    }

    // A failed round must not leave the reader on the stack for the next.
    void cleanup() {
        if (m_router->depth() > 1) {
            m_router->go(baseRoute);
            QTRY_VERIFY(!m_cubit);
        }
    }

    void cleanupTestCase() {
        m_app.reset();
        ReaderCubitHost::setCubitProvider({});
    }

    void leavingAtAnyMomentOfOpening_data() {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<bool>("restless");
        const std::pair<const char*, Moment> moments[] = {
            {"same turn", Moment::sameTurn},
            {"next turn", Moment::nextTurn},
            {"view made", Moment::viewMade},
            {"page loading", Moment::pageLoading},
            {"page reporting", Moment::pageReporting},
            {"page navigating away", Moment::pageNavigatingAway},
        };
        for (const auto& [name, moment] : moments) {
            QTest::addRow("%s", name) << moment << false;
            QTest::addRow("%s, restless book", name) << moment << true;
        }
    }

    void leavingAtAnyMomentOfOpening() {
        QFETCH(Moment, moment);
        QFETCH(bool, restless);
        useBook(restless ? m_restless.indexPath() : m_calm.indexPath());
        for (int round = 0; round < rounds; ++round) {
            openAndLeave(moment);
            if (QTest::currentTestFailed()) {
                qWarning() << "failed in round" << round;
                return;
            }
        }
    }

    // After all that leaving, the reader still opens and shows its book.
    void theReaderStillOpensAfterwards() {
        useBook(m_book.indexPath());
        m_router->push(Routes::readerPath(QStringLiteral("7")));
        QTRY_VERIFY_WITH_TIMEOUT(m_cubit && m_cubit->totalPages() == 5, slow);
        QTRY_VERIFY(m_cubit && !m_cubit->isContentLoading());
        QVERIFY(view() && view()->isVisible());
        m_router->pop();
        QTRY_VERIFY(!m_cubit);
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestReaderTeardownGui)

#include "tst_reader_teardown_gui.moc"
