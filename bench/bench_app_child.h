#pragma once

// The application as the start-up and reader benchmarks run it: the real start-up path
// (AppStartup) with a hook on the window that reports, in the line protocol of
// baselines/baseline_protocol.h, when the first frame and the first useful screen are drawn,
// and that follows the benchmark's commands (open a book, turn a page, go to a route).
//
// The stores are the real ones under the HOME and XDG folders the benchmark gives; run the
// benchmark under scripts/with-test-session.sh so that the secret store is a throwaway keyring.

#include "baselines/baseline_protocol.h"
#include "bench_support.h"
#include "core/di/app_startup.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/covers/cover_cache_service.h"
#include "core/services/downloads/book_install_store.h"
#include "core/services/storage/local_storage_service.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/library/data/datasources/library_cache_datasource.h"
#include "features/library/data/models/book_model.h"
#include "features/reader/presentation/reader_web_engine_loader.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

namespace BenchApp {

inline const QString user = QStringLiteral("42");
// Nothing listens there: the application runs offline, from what is on the device.
inline const QString unreachableApi = QStringLiteral("http://127.0.0.1:9");
inline const std::string coverBase = "http://127.0.0.1:9/covers/";
// The book that the reader benchmarks open; it has one file per page.
inline const QString pagedBook = QStringLiteral("1");
constexpr int pagedBookPages = 6;

inline QQuickItem* findBelow(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
    if (!item) {
        return nullptr;
    }
    if (match(item)) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findBelow(child, match)) {
            return found;
        }
    }
    return nullptr;
}

inline QQuickItem* findVisible(QQuickWindow* window, const QString& name) {
    return findBelow(window->contentItem(), [&name](QQuickItem* item) {
        return item->objectName() == name && item->isVisible();
    });
}

inline bool visibleBelow(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible()) {
            return false;
        }
    }
    return true;
}

inline QQuickItem* webView(QQuickWindow* window) {
    return findBelow(window->contentItem(), [](QQuickItem* item) {
        return item->inherits("QQuickWebEngineView") && visibleBelow(item);
    });
}

// Page n of the paged book; every page fills the window with its own colour, reports itself and
// moves by loading the file of the asked page. Without the application's host channel (the bare
// web view) it only shows itself.
inline QByteArray pageHtml(int page, int total) {
    const QRgb colour = BenchProtocol::pageColour(page);
    return QStringLiteral(R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Page %1</title>
<style>html, body { margin: 0; height: 100%; background: rgb(%3, %4, %5); font: 32px sans-serif; }</style>
</head><body><p>Page %1 of %2</p>
<script>
var host = window.chrome && window.chrome.webview;
window.readerGoToPage = function (n) { location.href = 'page' + n + '.html'; };
if (host) { host.postMessage({type: 'page', current: %1, total: %2}); }
</script></body></html>
)HTML")
        .arg(page)
        .arg(total)
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour))
        .toUtf8();
}

// Writes the paged book's files into `folder`; returns the file names.
inline QStringList writePagedBook(const QString& folder) {
    QDir().mkpath(folder);
    QStringList files;
    for (int page = 1; page <= pagedBookPages; ++page) {
        const QString name =
            page == 1 ? QStringLiteral("index.html") : QStringLiteral("page%1.html").arg(page);
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(pageHtml(page, pagedBookPages));
        }
        files.append(name);
    }
    // page1.html is the index under the name the page links use.
    QFile::copy(folder + QStringLiteral("/index.html"), folder + QStringLiteral("/page1.html"));
    files.append(QStringLiteral("page1.html"));
    return files;
}

inline ServiceLocatorOptions offlineServices() {
    ServiceLocatorOptions options;
    options.apiBaseUrl = unreachableApi;
    return options;
}

// A signed-in student remembered on this device, with `books` books cached (covers on disk) and
// the paged book installed. Returns the exit code.
inline int seedSignedIn(int books) {
    QCoro::waitFor(setupServiceLocator(offlineServices()));
    auto& registry = ServiceRegistry::instance();
    UserAccountModel account;
    account.id = user;
    account.fullName = QStringLiteral("Bench Student");
    account.username = QStringLiteral("bench.student");
    account.email = QStringLiteral("bench@tallowmere.test");
    account.school = QStringLiteral("Bench School");
    if (!QCoro::waitFor(registry.get<AuthLocalDatasource>()->saveSession(
            true, QStringLiteral("bench-token"), account))) {
        std::fprintf(stderr, "the session was not saved\n");
        return 1;
    }
    auto list =
        BookModel::listFromJson(Json::parse(BenchSupport::libraryAnswer(books, coverBase))["data"]);
    QCoro::waitFor(registry.get<LibraryCacheDatasource>()->saveBooks(user, list));
    QImage cover(240, 320, QImage::Format_RGB32);
    for (int i = 1; i <= books; ++i) {
        cover.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
        const QString id = QString::number(i);
        const QString file = CoverCacheService::cacheFileFor(
            user, id, QString::fromStdString(coverBase) + id + QStringLiteral(".png"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        cover.save(file);
    }
    BookDownloadManifest manifest;
    manifest.files = writePagedBook(BookInstallStore::bookFolder(user, pagedBook));
    manifest.downloadedAt = QDateTime::currentDateTime();
    manifest.totalBytes = 4096;
    manifest.bookVersion = QStringLiteral("1");
    BookInstallStore(registry.get<LocalStorageService>()).writeManifest(user, pagedBook, manifest);
    registry.reset();
    return 0;
}

// The screen shown after the splash is drawn with its content: the welcome screen, or the home
// screen with book cards (its loading skeleton does not count).
inline bool usefulScreenDrawn(QQuickWindow* window) {
    if (findVisible(window, QStringLiteral("welcomeTitle"))) {
        return true;
    }
    QQuickItem* home = findVisible(window, QStringLiteral("homeView"));
    return home && findBelow(home, [](QQuickItem* item) {
               return item->objectName().startsWith(QLatin1String("bookCard_")) &&
                      visibleBelow(item);
           });
}

inline bool libraryDrawn(QQuickWindow* window) {
    QQuickItem* library = findVisible(window, QStringLiteral("libraryView"));
    return library && findBelow(library, [](QQuickItem* item) {
               return item->objectName().startsWith(QLatin1String("bookCard_")) &&
                      visibleBelow(item);
           });
}

// Reports once, at the first swapped frame for which `drawn` holds.
inline void reportAtFrame(QQuickWindow* window, std::function<bool()> drawn, const char* event) {
    auto done = std::make_shared<bool>(false);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                   [drawn = std::move(drawn), event, done, connection] {
                                       if (!*done && drawn()) {
                                           *done = true;
                                           BenchProtocol::report(event);
                                           QObject::disconnect(*connection);
                                       }
                                   });
    window->update();
}

// Runs the application. Reports "started", "first-frame", "navigated" (the splash's timer went
// elsewhere) and "useful"; with `quitWhenUseful` it then ends. Commands: "go <path>" reports
// "shown" once the library shows cards; "open <bookId> <page>" and "next <page>" report "tap"
// and then "drawn" once the page's colour is on screen; "back" leaves the reader; "quit".
inline int runApp(int argc, char** argv, long long started, bool quitWhenUseful) {
    AppStartup::prepareProcess();
    ReaderWebEngineLoader::addSearchFolder(QStringLiteral(TALLOWMERE_READER_ENGINE_DIR));
    QGuiApplication app(argc, argv);
    BenchProtocol::report("started", started);
    AppStartup::Options options;
    options.services = offlineServices();
    options.onWindow = [](QQuickWindow* window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] { BenchProtocol::report("first-frame"); }, Qt::SingleShotConnection);
    };
    // The router exists from here (the session is restored after the first frame).
    options.onRootLoading = [quitWhenUseful](QQuickWindow* window) {
        auto router = ServiceRegistry::instance().get<AppRouter>();
        QObject::connect(
            router.get(), &AppRouter::locationChanged, window,
            [window, quitWhenUseful] {
                BenchProtocol::report("navigated");
                reportAtFrame(
                    window,
                    [window] {
                        if (!usefulScreenDrawn(window)) {
                            return false;
                        }
                        // Which one: a signed-in start must not have landed signed out.
                        BenchProtocol::report(findVisible(window, QStringLiteral("homeView"))
                                                  ? "on-home"
                                                  : "on-welcome");
                        return true;
                    },
                    "useful");
                if (quitWhenUseful) {
                    QObject::connect(
                        window, &QQuickWindow::frameSwapped, window,
                        [window] {
                            if (usefulScreenDrawn(window)) {
                                QCoreApplication::quit();
                            }
                        },
                        Qt::QueuedConnection);
                }
            },
            Qt::SingleShotConnection);
        BenchProtocol::readCommands(window, [window, router](const QByteArray& line) {
            const QList<QByteArray> words = line.split(' ');
            const QByteArray command = words.value(0);
            if (command == "quit") {
                QCoreApplication::quit();
            } else if (command == "go" && words.size() == 2) {
                router->go(QString::fromUtf8(words[1]));
                reportAtFrame(
                    window, [window] { return libraryDrawn(window); }, "shown");
            } else if (command == "open" && words.size() == 3) {
                BenchProtocol::report("tap");
                router->push(Routes::readerPath(QString::fromUtf8(words[1])));
                BenchProtocol::reportWhenShown(
                    window, [window] { return webView(window); }, words[2].toInt(), "drawn");
            } else if (command == "next" && words.size() == 2) {
                QQuickItem* next = findVisible(window, QStringLiteral("readerNextPage"));
                if (!next || !next->isEnabled()) {
                    std::fprintf(stderr, "no enabled Next button\n");
                    QCoreApplication::exit(1);
                    return;
                }
                BenchProtocol::report("tap");
                QMetaObject::invokeMethod(next, "clicked");
                BenchProtocol::reportWhenShown(
                    window, [window] { return webView(window); }, words[1].toInt(), "drawn");
            } else if (command == "back") {
                if (QQuickItem* back = findVisible(window, QStringLiteral("readerLibraryButton"))) {
                    QMetaObject::invokeMethod(back, "clicked");
                }
                BenchProtocol::report("left");
            }
        });
    };
    return AppStartup::run(std::move(options));
}

} // namespace BenchApp
