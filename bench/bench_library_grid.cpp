// The library screen offline with a cached list: the time from opening the library route to
// the first frame that shows book cards, with 2,000 cached books against 20; then the frame
// times while scrolling through all 2,000, against a bare grid of as many tiles in the same cells
// (where the library's first card sits, its size, the gap and the columns, as the library reports
// them) with the same covers and fonts.
//
// Each measurement runs in a fresh child process (the shell keeps a page once it has been
// opened). Run it with a display, e.g. `xvfb-run -a build/release/bench/bench_library_grid`.
#include "bench_support.h"
#include "core/di/service_locator.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/covers/cover_cache_service.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/theme/kit_setup.h"
#include "core/utils/app_paths.h"
#include "core/utils/window_setup.h"
#include "core/widgets/picture_provider.h"
#include "features/library/data/datasources/library_cache_datasource.h"
#include "features/library/data/models/book_model.h"

#include "core/di/app_startup.h"
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// The same id keys both the signed-in account set in measureLibrary and the cover files that
// writeCovers and measureBareGrid write, so the two sides stay in step.
const QString user = QStringLiteral("42");
// Nothing listens there: covers not on the device fail at once instead of waiting on DNS.
const std::string coverBase = "http://127.0.0.1:9/covers/";

// A depth-first search over visual children only, checking the item itself before its children. It
// returns the first match in that order, or nullptr when nothing has the name. The whole tree is
// walked on each call, and the first-draw predicate calls it after every swapped frame.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findIn(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Runs the event loop until `done` holds after a swapped frame, or the limit passes.
bool waitForFrame(QQuickWindow* window, const std::function<bool()>& done, int limitMs = 60000) {
    QEventLoop loop;
    bool reached = false;
    // The predicate runs only after a frame has swapped. `reached` stops it from being called
    // again if more swaps arrive before quit takes effect.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!reached && done()) {
            reached = true;
            loop.quit();
        }
    });
    // The timer uses the loop as its context, so when the loop is destroyed at return, a pending
    // timer is dropped and cannot quit a later loop.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    // Asking for a frame makes a swap happen even when nothing in the scene changed. Without it, a
    // still scene would send no frameSwapped, and the wait would run to its limit.
    window->update();
    loop.exec();
    QObject::disconnect(connection);
    return reached;
}

// Times are in milliseconds. When no frame was measured, all three stay zero.
struct ScrollFigures {
    double longestMs = 0;
    double p95Ms = 0;
    int frames = 0;
};

// Scrolls the flickable from top to bottom, `step` pixels a frame, timing each frame from the
// move to its swap.
ScrollFigures scrollThrough(QQuickWindow* window, QQuickItem* flickable, double step) {
    std::vector<double> frames;
    // `end` is the largest contentY. When the content fits in the view, `end` is zero or less, and
    // the loop measures no frames.
    const double end =
        flickable->property("contentHeight").toDouble() - flickable->property("height").toDouble();
    double y = 0;
    while (y < end) {
        // The last step is clamped so the scroll stops exactly at the end. For example, with
        // contentHeight 10000 and height 800, `end` is 9200. Thirty-eight steps of 240 reach 9120,
        // and the 39th is clamped to 9200, giving 39 frames.
        y = std::min(end, y + step);
        QElapsedTimer clock;
        clock.start();
        flickable->setProperty("contentY", y);
        // Any swap ends the wait. A frame that does not come within 10 s stops the scroll, and the
        // frames timed so far are kept.
        if (!waitForFrame(
                window, [] { return true; }, 10000)) {
            break;
        }
        // Each time covers setting contentY, with whatever the view does in response, through to
        // the swap.
        frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    ScrollFigures figures;
    figures.frames = static_cast<int>(frames.size());
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        figures.longestMs = frames.back();
        // The index is the floor of 0.95 × (n − 1). With 39 frames that is floor(36.1) = 36, the
        // 37th smallest of the 39.
        figures.p95Ms = frames[static_cast<std::size_t>(0.95 * double(frames.size() - 1))];
    }
    return figures;
}

// Runs a task to its end (it may end before the loop starts).
void runToEnd(QCoro::Task<> task) {
    QEventLoop loop;
    bool done = false;
    // `waiting` holds the wrapping task until the function returns. It sets `done` itself, so a
    // task that finishes before exec is seen.
    auto waiting = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
        loop.quit();
    }();
    // A quit called before exec would not stop a later exec, so the loop runs only when the task
    // has not already finished.
    if (!done) {
        loop.exec();
    }
}

// Writes one 240×320 PNG per book id from 1 to count, each filled with its own hue; for example,
// id 10 gives hue 370 % 360 = 10. Each file goes to the cache path for that id's URL under
// coverBase, so covers are found on disk.
void writeCovers(int count) {
    QImage cover(240, 320, QImage::Format_RGB32);
    for (int i = 1; i <= count; ++i) {
        cover.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
        const QString id = QString::number(i);
        const QString file = CoverCacheService::cacheFileFor(
            user, id, QString::fromStdString(coverBase) + id + QStringLiteral(".png"));
        // The cache folder under the fresh support directory does not exist yet.
        QDir().mkpath(QFileInfo(file).absolutePath());
        cover.save(file);
    }
}

// One measurement of the real screen: prints "first-draw <ms> scroll <longest> <p95> <frames>".
int measureLibrary(int books, bool scroll) {
    QTemporaryDir support;
    // Every path the app derives afterwards lands in this empty temporary folder, which is deleted
    // when the function returns. The override has to come before writeCovers and the service
    // setup, which build paths from it.
    AppPaths::setApplicationSupportDirOverride(support.path());
    KitSetup::loadFonts();
    writeCovers(books);

    auto storage = std::make_shared<InMemoryLocalStorageService>(
        QHash<QString, QString>{{"tallowmere.settings.locale", "en"}});
    LibraryCacheDatasource cache(storage);
    // This seeds the library cache with `books` entries parsed from a generated answer. It uses
    // the same coverBase as writeCovers, so the cover URLs match the files written.
    runToEnd(cache.saveBooks(user, BookModel::listFromJson(Json::parse(
                                       BenchSupport::libraryAnswer(books, coverBase))["data"])));
    ServiceLocatorOptions options;
    // The service locator is handed the same in-memory store, which already holds the cached list
    // and the locale setting.
    options.openLocalStorage = [storage]() -> QCoro::Task<std::shared_ptr<LocalStorageService>> {
        co_return storage;
    };
    options.secureStorage = std::make_shared<InMemorySecureTokenStorage>();
    options.apiBaseUrl = QStringLiteral("http://127.0.0.1:9");
    // The network is always reported unreachable, which keeps the run offline.
    options.reachabilityCheck = []() -> QCoro::Task<bool> { co_return false; };
    runToEnd(setupServiceLocator(options));
    auto& registry = ServiceRegistry::instance();
    UserAccountEntity account;
    account.id = user;
    account.fullName = QStringLiteral("Bench Student");
    registry.get<CurrentSessionService>()->setCurrentAccount(account);
    auto router = std::make_shared<AppRouter>(registry.get<CurrentSessionService>().get());
    registry.registerSingleton<AppRouter>(router);

    int status = 0;
    {
        // The engine lives in this inner scope so that it and its window are destroyed before
        // registry.reset() below.
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        PictureProvider::installOn(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/app/Main.qml")));
        auto* window = engine.rootObjects().isEmpty()
                           ? nullptr
                           : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window) {
            return 1;
        }
        configureMainWindow(window);
        QMetaObject::invokeMethod(window, "loadRoot");
        // Past the splash, on the home screen, with a few settled frames.
        QElapsedTimer settle;
        settle.start();
        // This polls the route once per frame, or every 200 ms. After 20 s it gives up waiting and
        // the measurement goes on anyway.
        while (router->location() != Routes::home && settle.elapsed() < 20000) {
            waitForFrame(
                window, [] { return true; }, 200);
        }
        for (int i = 0; i < 5; ++i) {
            waitForFrame(
                window, [] { return true; }, 200);
        }

        // The clock starts before the route change, so first-draw includes the navigation,
        // building the page and rendering it.
        QElapsedTimer clock;
        clock.start();
        router->go(Routes::library);
        // The test passes only when libraryView is visible and has bookCard_1 among its
        // descendants, with the default limit of 60 s.
        const bool drawn = waitForFrame(window, [window] {
            QQuickItem* view = findIn(window->contentItem(), QStringLiteral("libraryView"));
            return view && view->isVisible() && findIn(view, QStringLiteral("bookCard_1"));
        });
        const double firstDraw = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (!drawn) {
            std::fprintf(stderr, "the library never showed a card\n");
            return 1;
        }
        ScrollFigures figures;
        if (scroll) {
            // Let covers arrive before scrolling.
            for (int i = 0; i < 20; ++i) {
                // Each wait ends at the next swap, so this lasts 20 frames or at most about 2 s.
                waitForFrame(
                    window, [] { return true; }, 100);
            }
            QQuickItem* flickable = findIn(window->contentItem(), QStringLiteral("libraryScroll"));
            if (!flickable) {
                std::fprintf(stderr, "no scrolling page found\n");
                return 1;
            }
            // The bare grid scrolls with the same 240-pixel step, so both sides move through their
            // content in equal steps.
            figures = scrollThrough(window, flickable, 240);
            // The cells the bare grid copies: where the first card sits, its size, the gap.
            flickable->setProperty("contentY", 0);
            waitForFrame(
                window, [] { return true; }, 1000);
            QQuickItem* first = findIn(window->contentItem(), QStringLiteral("bookCard_1"));
            QQuickItem* second = findIn(window->contentItem(), QStringLiteral("bookCard_2"));
            if (!first || !second) {
                std::fprintf(stderr, "no first row of cards\n");
                return 1;
            }
            const QPointF at = first->mapToScene({});
            // The gap is the distance between the two left edges less the first card's width. For
            // example, cards at x 40 and 256 with width 200 give a gap of 16.
            const double gap = second->mapToScene({}).x() - at.x() - first->width();
            const int columns =
                static_cast<int>(std::lround((flickable->width() + gap) / (first->width() + gap)));
            // This line must come before the first-draw line, because runChild takes the figures
            // from the last line of output.
            std::printf("cells %.2f %d %.2f %.2f %.2f\n", at.x(), columns, first->width(),
                        first->height(), gap);
        }
        // Without --scroll, the scroll figures print as zeros.
        std::printf("first-draw %.2f scroll %.2f %.2f %d\n", firstDraw, figures.longestMs,
                    figures.p95Ms, figures.frames);
    }
    registry.reset();
    return status;
}

// The baseline of scrolling: a bare grid of as many tiles in the library's cells, each with the
// same cover file decoded the same way (asynchronously, at the size shown) and the same fonts.
struct Cells {
    // These fields match the order of the printed `cells` line and of the --bare-grid arguments.
    double x = 0;
    int columns = 1;
    double tileWidth = 0;
    double tileHeight = 0;
    double gap = 0;
};

int measureBareGrid(int books, const Cells& cells) {
    QTemporaryDir support;
    AppPaths::setApplicationSupportDirOverride(support.path());
    KitSetup::loadFonts();
    writeCovers(books);
    QStringList covers;
    for (int i = 1; i <= books; ++i) {
        const QString id = QString::number(i);
        covers.append(
            QUrl::fromLocalFile(CoverCacheService::cacheFileFor(user, id,
                                                                QString::fromStdString(coverBase) +
                                                                    id + QStringLiteral(".png")))
                .toString());
    }
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The grid's width holds exactly `columns` cells per row. objectName matches the library's
    // scroller, so findIn and scrollThrough are shared with the real screen. sourceSize.width
    // decodes each cover at the width shown.
    component.setData(QByteArrayLiteral(R"(
import QtQuick
Window {
    property var covers: []
    property real cellX; property int columns; property real tileWidth; property real tileHeight
    property real gap
    readonly property real coverWidth: tileWidth - 16
    width: 1280; height: 800; visible: true
    GridView {
        objectName: "libraryScroll"
        x: cellX; width: columns * (tileWidth + gap); height: parent.height
        cellWidth: tileWidth + gap; cellHeight: tileHeight + gap
        delegate: Rectangle {
            required property int index
            width: tileWidth; height: tileHeight; radius: 12; color: "#EEE"
            Image {
                x: 8; y: 8; width: coverWidth; height: coverWidth * 4 / 3
                source: covers[index]
                sourceSize.width: width
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            Text {
                x: 8; y: 12 + coverWidth * 4 / 3; width: coverWidth; elide: Text.ElideRight
                text: "Book number " + (index + 1)
                font.family: "Public Sans"; font.weight: Font.DemiBold; font.pixelSize: 15
            }
            Text {
                x: 8; y: 46 + coverWidth * 4 / 3; width: coverWidth; elide: Text.ElideRight
                text: "Author " + (index % 97)
                font.family: "Public Sans"; font.pixelSize: 13
            }
        }
    }
})"),
                      QUrl());
    // `root` is declared after the engine, so the window is deleted before the engine at every
    // return.
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // Until these are set, the bindings are computed from zeros; the grid has no model yet, so it
    // shows no tiles.
    window->setProperty("covers", covers);
    window->setProperty("cellX", cells.x);
    window->setProperty("columns", cells.columns);
    window->setProperty("tileWidth", cells.tileWidth);
    window->setProperty("tileHeight", cells.tileHeight);
    window->setProperty("gap", cells.gap);
    QQuickItem* grid = findIn(window->contentItem(), QStringLiteral("libraryScroll"));
    waitForFrame(
        window, [] { return true; }, 2000);
    // An integer model creates tiles with index 0 to books − 1, each indexing `covers`.
    grid->setProperty("model", books);
    // As on the library screen: let the first covers arrive before scrolling.
    for (int i = 0; i < 20; ++i) {
        waitForFrame(
            window, [] { return true; }, 100);
    }
    const ScrollFigures figures = scrollThrough(window, grid, 240);
    // A first-draw of 0 keeps the line at six words, which runChild parses, so the round is not
    // taken as failed.
    std::printf("first-draw 0 scroll %.2f %.2f %d\n", figures.longestMs, figures.p95Ms,
                figures.frames);
    return 0;
}

// firstDraw −1 marks a failed or unparsed child. `cells` is set only by a library run with
// --scroll.
struct ChildFigures {
    double firstDraw = -1;
    ScrollFigures scroll;
    std::optional<Cells> cells;
};

// This runs this same executable in child mode and waits up to five minutes. A timeout or a
// nonzero exit returns the default figures, and the QProcess destructor kills a child still
// running.
ChildFigures runChild(const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    ChildFigures figures;
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        return figures;
    }
    // Output is read only after the child has finished. Trimming drops the final newline, so the
    // last element is the figures line.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.split(' ');
        if (cells.size() == 6 && cells[0] == "cells") {
            figures.cells = Cells{cells[1].toDouble(), cells[2].toInt(), cells[3].toDouble(),
                                  cells[4].toDouble(), cells[5].toDouble()};
        }
    }
    const QList<QByteArray> words = lines.last().split(' ');
    // The expected six words are: first-draw, ms, scroll, longest, p95, frames.
    if (words.size() == 6 && words[0] == "first-draw") {
        figures.firstDraw = words[1].toDouble();
        figures.scroll.longestMs = words[3].toDouble();
        figures.scroll.p95Ms = words[4].toDouble();
        figures.scroll.frames = words[5].toInt();
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    // One thread renders, so a frame's time is all the work it took.
    qputenv("QSG_RENDER_LOOP", "basic");
    // --no-sandbox is appended only when missing; trimming drops the leading space when there were
    // no flags before. QProcess children inherit this environment by default.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    AppStartup::prepareProcess();
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Any fourth argument turns scrolling on.
    if (args.size() >= 3 && args[1] == QStringLiteral("--library")) {
        return measureLibrary(args[2].toInt(), args.size() >= 4);
    }
    if (args.size() >= 8 && args[1] == QStringLiteral("--bare-grid")) {
        return measureBareGrid(args[2].toInt(),
                               Cells{args[3].toDouble(), args[4].toInt(), args[5].toDouble(),
                                     args[6].toDouble(), args[7].toDouble()});
    }

    constexpr int rounds = 3;
    constexpr int many = 2000;
    constexpr int few = 20;
    // The value 1e300 stands for "nothing yet", so the first round's figures always win the
    // minimum.
    double manyDraw = 1e300;
    double fewDraw = 1e300;
    ScrollFigures ours{1e300, 1e300, 0};
    ScrollFigures bare{1e300, 1e300, 0};
    for (int round = 0; round < rounds; ++round) {
        const ChildFigures small = runChild({"--library", QString::number(few)});
        const ChildFigures large = runChild({"--library", QString::number(many), "--scroll"});
        // `cells` exists only when the scrolling run reached its second row of cards, which the
        // bare grid needs.
        if (small.firstDraw < 0 || large.firstDraw < 0 || !large.cells) {
            std::fprintf(stderr, "a measurement failed\n");
            return 1;
        }
        const Cells& cells = *large.cells;
        const ChildFigures plain =
            runChild({"--bare-grid", QString::number(many), QString::number(cells.x),
                      QString::number(cells.columns), QString::number(cells.tileWidth),
                      QString::number(cells.tileHeight), QString::number(cells.gap)});
        if (plain.scroll.frames == 0) {
            std::fprintf(stderr, "a measurement failed\n");
            return 1;
        }
        fewDraw = std::min(fewDraw, small.firstDraw);
        manyDraw = std::min(manyDraw, large.firstDraw);
        // The whole round with the shortest longest frame is kept, so its p95 and frame count come
        // from that same round.
        if (large.scroll.longestMs < ours.longestMs) {
            ours = large.scroll;
        }
        if (plain.scroll.longestMs < bare.longestMs) {
            bare = plain.scroll;
        }
    }
    std::printf("library route to first drawn cards, offline from the cache: %d books %.1f ms, "
                "%d books %.1f ms; ratio %.2f\n",
                many, manyDraw, few, fewDraw, manyDraw / fewDraw);
    std::printf("scrolling all %d books (%d frames): longest frame %.1f ms, 95th percentile "
                "%.1f ms; bare grid with the same covers and fonts: longest %.1f ms, 95th "
                "percentile %.1f ms; ratio at the 95th percentile %.2f, of longest frames %.2f\n",
                many, ours.frames, ours.longestMs, ours.p95Ms, bare.longestMs, bare.p95Ms,
                ours.p95Ms / bare.p95Ms, ours.longestMs / bare.longestMs);
    return 0;
}
