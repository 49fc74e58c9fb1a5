// Opening a book and turning its pages, against a bare web view in the same run:
//  (3) from the tap to the first page drawn, opening at page 1, cold (first opening in the run)
//      and warm (second), against a bare web view loading the same installed page from disk,
//      cold and warm (a new view each time, as the reader makes one per opening);
//  (4) from Next to the next page drawn, for a book with one file per page, against the bare
//      web view navigating between the same files.
// "Drawn" is the same test on both sides: the centre of the web view shows the page's colour
// in a grab of the window.
//
// Release build, with a display and a throwaway keyring:
//   scripts/with-test-session.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/release/bench/bench_reader
#include "bench_app_child.h"
#include "bench_child_process.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <vector>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

constexpr int rounds = 3;

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Sends a command and returns the time from its "tap" to its "drawn", or -1.
double tapToDrawn(BenchChild::Process& child, const QByteArray& command) {
    child.send(command);
    const auto tap = child.waitFor("tap", 30000);
    const auto drawn = tap ? child.waitFor("drawn", 30000) : std::nullopt;
    return drawn ? BenchChild::ms(*drawn - *tap) : -1;
}

struct Figures {
    double cold = -1;
    double warm = -1;
    std::vector<double> turns;
};

Figures measureApp(const QProcessEnvironment& environment) {
    Figures figures;
    BenchChild::Process app;
    app.setEnvironment(environment);
    app.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--app")});
    if (!app.waitFor("on-home") || !app.waitFor("useful")) {
        std::fprintf(stderr, "the signed-in start did not reach the home screen\n");
        return figures;
    }
    // Settled on the home screen, as a student would be before tapping a book.
    QThread::msleep(1000);
    const QByteArray open = "open " + BenchApp::pagedBook.toUtf8() + " 1";
    figures.cold = tapToDrawn(app, open);
    QThread::msleep(500);
    app.send("back");
    app.waitFor("left");
    QThread::msleep(1000);
    figures.warm = tapToDrawn(app, open);
    QThread::msleep(500);
    for (int page = 2; page <= BenchApp::pagedBookPages; ++page) {
        figures.turns.push_back(tapToDrawn(app, "next " + QByteArray::number(page)));
        QThread::msleep(300);
    }
    app.send("quit");
    app.waitForEnd();
    return figures;
}

Figures measureBare(const QString& folder, const QProcessEnvironment& environment) {
    Figures figures;
    BenchChild::Process web;
    web.setEnvironment(environment);
    web.start(BenchChild::baseline("bench_baseline_web"), {});
    if (!web.waitFor("first-frame")) {
        return figures;
    }
    QThread::msleep(1000);
    auto url = [&folder](const QString& file) {
        return QUrl::fromLocalFile(folder + QLatin1Char('/') + file)
            .toString(QUrl::FullyEncoded)
            .toUtf8();
    };
    figures.cold = tapToDrawn(web, "open " + url(QStringLiteral("index.html")) + " 1");
    QThread::msleep(500);
    web.send("close");
    QThread::msleep(1000);
    figures.warm = tapToDrawn(web, "open " + url(QStringLiteral("index.html")) + " 1");
    QThread::msleep(500);
    for (int page = 2; page <= BenchApp::pagedBookPages; ++page) {
        figures.turns.push_back(tapToDrawn(web, "go " +
                                                    url(QStringLiteral("page%1.html").arg(page)) +
                                                    " " + QByteArray::number(page)));
        QThread::msleep(300);
    }
    web.send("quit");
    web.waitForEnd();
    return figures;
}

QProcessEnvironment environmentIn(const QString& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        environment.insert(QLatin1String(name), folder);
    }
    return environment;
}

} // namespace

int main(int argc, char** argv) {
    const long long started = BenchProtocol::steadyNs();
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--app") {
            return BenchApp::runApp(argc, argv, started, false);
        }
        if (arg == "--seed" && i + 1 < argc) {
            AppStartup::prepareProcess();
            QGuiApplication app(argc, argv);
            return BenchApp::seedSignedIn(QByteArray(argv[i + 1]).toInt());
        }
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("bare-book"));
    BenchApp::writePagedBook(folder);

    std::vector<double> appCold, appWarm, appTurns, bareCold, bareWarm, bareTurns;
    for (int round = 0; round < rounds; ++round) {
        // A fresh device each round: the first opening in the run is a cold one.
        const QProcessEnvironment environment =
            environmentIn(work.filePath(QStringLiteral("round-%1").arg(round)));
        BenchChild::Process seeding;
        seeding.setEnvironment(environment);
        seeding.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--seed"), QStringLiteral("20")});
        if (!seeding.waitForEnd()) {
            std::fprintf(stderr, "seeding failed\n");
            return 1;
        }
        const Figures ours = measureApp(environment);
        const Figures bare = measureBare(folder, environment);
        auto failed = [](const Figures& f) {
            return f.cold < 0 || f.warm < 0 ||
                   std::any_of(f.turns.begin(), f.turns.end(), [](double t) { return t < 0; });
        };
        if (failed(ours) || failed(bare)) {
            std::fprintf(stderr, "a measurement failed\n");
            return 1;
        }
        appCold.push_back(ours.cold);
        appWarm.push_back(ours.warm);
        bareCold.push_back(bare.cold);
        bareWarm.push_back(bare.warm);
        appTurns.insert(appTurns.end(), ours.turns.begin(), ours.turns.end());
        bareTurns.insert(bareTurns.end(), bare.turns.begin(), bare.turns.end());
    }
    std::printf("opening a book at page 1, tap to first page drawn (median of %d): cold %.0f ms "
                "against a bare web view's %.0f ms (ratio %.2f); warm %.0f ms against %.0f ms "
                "(ratio %.2f)\n",
                rounds, median(appCold), median(bareCold), median(appCold) / median(bareCold),
                median(appWarm), median(bareWarm), median(appWarm) / median(bareWarm));
    std::printf("page turn, Next to next page drawn (median of %zu): %.0f ms against the bare "
                "web view's %.0f ms (ratio %.2f)\n",
                appTurns.size(), median(appTurns), median(bareTurns),
                median(appTurns) / median(bareTurns));
    return 0;
}
