/*
 * Tests the reader's web view controller without a running engine: the cause `initialize` reports
 * for each way a view cannot be had, the order of folders searched for the engine library, the log
 * form of addresses, file URLs built from paths, and what the content policy lets a local or
 * remote book read. The failure cases share one data-driven test in which an integer scenario
 * decides how the version query and the creation check behave. The `platform` helper gives every
 * controller here an engine factory that returns nullptr, so no real engine is ever loaded.
 */
#include "core/build/build_info.h"
#include "features/reader/presentation/reader_content_policy.h"
#include "features/reader/presentation/reader_web_engine_loader.h"
#include "features/reader/presentation/web_engine_reader_web_view_controller.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Platform = WebEngineReaderWebViewController::Platform;

// Builds a Platform from the given version query and creation check. Creation defaults to doing
// nothing, so a scenario that passes the check goes on to the engine step, which here yields
// nullptr.
Platform platform(
    std::function<std::optional<QString>()> version, std::function<void()> creation = [] {}) {
    Platform p;
    p.runtimeVersion = std::move(version);
    p.checkCreation = std::move(creation);
    // An engine library that cannot be loaded (missing or broken plugin).
    p.engine = [] { return nullptr; };
    return p;
}

} // namespace

// The parts of the web view that need no running engine: detection, the content policy and the
// log form of addresses.
class TestReaderWebViewController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a scenario number with the expected cause and exception text. Scenarios 0 to
    // 2 break the version query (absent, empty, throwing). Scenarios 3 and 4 make the creation
    // check throw a platform error. Scenario 5 lets creation pass, so the null engine library is
    // what fails.
    void initializeReportsWhyNoViewCanBeHad_data() {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<ReaderWebViewUnavailableCause>("cause");
        QTest::addColumn<QString>("text");
        QTest::newRow("no version")
            << 0 << ReaderWebViewUnavailableCause::runtimeMissing
            << QStringLiteral("ReaderWebViewUnavailableException(runtimeMissing)");
        QTest::newRow("empty version")
            << 1 << ReaderWebViewUnavailableCause::runtimeMissing
            << QStringLiteral("ReaderWebViewUnavailableException(runtimeMissing)");
        QTest::newRow("version query fails")
            << 2 << ReaderWebViewUnavailableCause::runtimeMissing
            << QStringLiteral("ReaderWebViewUnavailableException(runtimeMissing)");
        QTest::newRow("unsupported platform")
            << 3 << ReaderWebViewUnavailableCause::unsupportedSystem
            << QStringLiteral("ReaderWebViewUnavailableException(unsupportedSystem: "
                              "unsupported_platform: too old)");
        QTest::newRow("other creation failure")
            << 4 << ReaderWebViewUnavailableCause::creationFailed
            << QStringLiteral("ReaderWebViewUnavailableException(creationFailed: "
                              "not_initialized: no context)");
        QTest::newRow("engine library cannot be loaded")
            << 5 << ReaderWebViewUnavailableCause::creationFailed
            << QStringLiteral("ReaderWebViewUnavailableException(creationFailed: "
                              "engine: not loaded)");
    }
    void initializeReportsWhyNoViewCanBeHad() {
        QFETCH(int, scenario);
        QFETCH(ReaderWebViewUnavailableCause, cause);
        QFETCH(QString, text);
        bool creationReached = false;
        // Scenario 2 throws a plain std::runtime_error, and its row still expects runtimeMissing,
        // so a failing query must be reported like an absent version. Scenarios 3 and above return
        // a nonempty version, so detection passes.
        const auto version = [scenario]() -> std::optional<QString> {
            switch (scenario) {
            case 0:
                return std::nullopt;
            case 1:
                return QString();
            case 2:
                throw std::runtime_error("registry unreadable");
            default:
                return QStringLiteral("108.0");
            }
        };
        // creationReached shows whether initialize got past version detection. Scenario 5 returns
        // normally, leaving the failure to the engine step.
        const auto creation = [scenario, &creationReached] {
            creationReached = true;
            if (scenario == 5) {
                return;
            }
            // The rows expect only the "unsupported_platform" code to give unsupportedSystem; row
            // 4's "not_initialized" code gives creationFailed. The error's code and message both
            // appear in the exception text.
            if (scenario == 3) {
                throw ReaderWebViewPlatformError(QStringLiteral("unsupported_platform"),
                                                 QStringLiteral("too old"));
            }
            throw ReaderWebViewPlatformError(QStringLiteral("not_initialized"),
                                             QStringLiteral("no context"));
        };
        WebEngineReaderWebViewController controller(platform(version, creation));
        // The spy is attached before initialize, so the later count covers everything this
        // controller emits.
        QSignalSpy closed(&controller, &ReaderWebViewController::closed);
        try {
            // runTask waits for the coroutine to finish; QFAIL is reached only if initialize
            // returned without throwing.
            runTask(controller.initialize());
            QFAIL("initialize should have failed");
        } catch (const ReaderWebViewUnavailableException& error) {
            QCOMPARE(error.cause(), cause);
            QCOMPARE(error.toString(), text);
        }
        // For scenarios 0 to 2 the creation check must not run at all: a failed detection stops
        // initialize before creation.
        QCOMPARE(creationReached, scenario >= 3);
        QVERIFY(!controller.isInitialized());
        // Disposing after a failed start completes and ends the streams.
        runTask(controller.dispose());
        // Exactly one closed signal, even though the view never started.
        QCOMPARE(closed.count(), 1);
    }

    // Beside the program first (a Windows install, the build tree), then the installed library
    // folder, then what the process added; nothing from the working folder or the environment.
    void engineIsLookedForBesideTheProgramFirst() {
        // The folder added here must come last, after the two fixed folders.
        ReaderWebEngineLoader::addSearchFolder(QStringLiteral("/opt/extra"));
        const QStringList folders = ReaderWebEngineLoader::searchFolders();
        const QString appFolder = QCoreApplication::applicationDirPath();
        // A count of exactly three shows that no other folder, such as the working folder, was
        // added to the list.
        QCOMPARE(folders.size(), 3);
        QCOMPARE(folders[0], appFolder);
        // The installed folder name from the build info is resolved relative to the program's
        // folder, not the working folder.
        QCOMPARE(folders[1], QDir(appFolder).filePath(
                                 QString::fromUtf8(BuildInfo::readerEngineInstalledFolder())));
        QCOMPARE(folders[2], QStringLiteral("/opt/extra"));
    }

    void safeUrlDropsQueryAndFragment_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        // A remote address loses its query and fragment, so a token such as `?token=abc` never
        // reaches the log. A bare word and a plain path come back unchanged.
        QTest::newRow("remote") << QStringLiteral("https://cdn.example/b/7/index.html?token=abc#p3")
                                << QStringLiteral("https://cdn.example/b/7/index.html");
        QTest::newRow("word") << QStringLiteral("index") << QStringLiteral("index");
        QTest::newRow("path") << QStringLiteral("/home/u/books/7/index.html")
                              << QStringLiteral("/home/u/books/7/index.html");
    }
    void safeUrlDropsQueryAndFragment() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(WebEngineReaderWebViewController::safeUrl(text), logged);
    }

    void fileUrlOfPathIsPercentEncoded() {
        // The space in "my book" must become %20 in the fully encoded form.
        QCOMPARE(WebEngineReaderWebViewController::fileUrlForPath(
                     QStringLiteral("/books/my book/index.html"))
                     .toString(QUrl::FullyEncoded),
                 QStringLiteral("file:///books/my%20book/index.html"));
    }

    // Builds books/7 with a pages subfolder, a sibling books/77, and a link books/7/escape that
    // points at books/77. The policy is then made for books/7/index.html.
    void localBookReadsOnlyInsideItsFolder() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("books/7/pages"));
        QDir(dir.path()).mkpath(QStringLiteral("books/77"));
        const QString root = dir.filePath(QStringLiteral("books/7"));
        QFile::link(dir.filePath(QStringLiteral("books/77")), root + QStringLiteral("/escape"));
        const auto policy = ReaderContentPolicy::forLocalBook(root + QStringLiteral("/index.html"));
        const auto file = [](const QString& path) { return QUrl::fromLocalFile(path); };

        QVERIFY(policy.allowsResource(file(root + QStringLiteral("/index.html"))));
        QVERIFY(policy.allowsResource(file(root + QStringLiteral("/pages/2.html"))));
        QVERIFY(!policy.allowsResource(file(QStringLiteral("/etc/passwd"))));
        // The ".." is resolved before the check, so this path lands in books/77 and is refused.
        QVERIFY(!policy.allowsResource(file(root + QStringLiteral("/../77/index.html"))));
        // A sibling whose name starts the same is still outside.
        QVERIFY(!policy.allowsResource(file(dir.filePath(QStringLiteral("books/77/a.html")))));
        // A link inside the folder that points out of it.
        QVERIFY(!policy.allowsResource(file(root + QStringLiteral("/escape/a.html"))));
        // A file URL with a host names a network share and is refused even though its scheme is
        // file.
        QVERIFY(!policy.allowsResource(QUrl(QStringLiteral("file://server/share/a.html"))));

        // Beyond local files, https and data URLs are allowed; plain http is allowed only for the
        // loopback address; any other scheme is refused.
        QVERIFY(policy.allowsResource(QUrl(QStringLiteral("https://fonts.example/a.woff2"))));
        QVERIFY(policy.allowsResource(QUrl(QStringLiteral("data:text/plain,hi"))));
        QVERIFY(!policy.allowsResource(QUrl(QStringLiteral("http://tracker.example/p.gif"))));
        QVERIFY(policy.allowsResource(QUrl(QStringLiteral("http://127.0.0.1:8080/a.js"))));
        QVERIFY(!policy.allowsResource(QUrl(QStringLiteral("ftp://files.example/a"))));

        // An index page in a subfolder reads the book's shared files beside that subfolder.
        QDir(root).mkpath(QStringLiteral("content"));
        // The second argument to forLocalBook names the book's root folder. The index page lies
        // one level below it, in content.
        const QString nested = root + QStringLiteral("/content/index.html");
        const QUrl sharedCss = file(root + QStringLiteral("/content/../css/book.css"));
        // With books/7 as the root, content/../css resolves to books/7/css, which is inside the
        // root and so allowed. Without a root, the allowed folder is only content, so the same
        // file is refused.
        QVERIFY(ReaderContentPolicy::forLocalBook(nested, root).allowsResource(sharedCss));
        QVERIFY(!ReaderContentPolicy::forLocalBook(nested, root)
                     .allowsResource(file(dir.filePath(QStringLiteral("books/77/a.html")))));
        QVERIFY(!ReaderContentPolicy::forLocalBook(nested).allowsResource(sharedCss));
        // A book folder that does not hold the index page is not taken.
        const auto elsewhere =
            ReaderContentPolicy::forLocalBook(nested, dir.filePath(QStringLiteral("books/77")));
        QVERIFY(!elsewhere.allowsResource(file(dir.filePath(QStringLiteral("books/77/a.html")))));
        QVERIFY(!elsewhere.allowsResource(sharedCss));
        // The index page itself stays allowed under that fallback.
        QVERIFY(elsewhere.allowsResource(file(nested)));

        // Remote content reads no file at all.
        const ReaderContentPolicy remote;
        // A default-constructed policy refuses every file URL tested, even one inside the book
        // folder.
        QVERIFY(!remote.allowsResource(file(root + QStringLiteral("/index.html"))));
    }
};

// Runs the test class without a GUI application, since nothing here needs a window.
QTEST_GUILESS_MAIN(TestReaderWebViewController)
#include "tst_reader_web_view_controller.moc"
