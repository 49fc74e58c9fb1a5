// What a student feels first, against bare programs started the same way in the same run:
//  (1) cold start: process start to the first frame (welcome screen signed out; home screen
//      signed in with 200 cached books), against a bare Qt Quick window with one text and the
//      same window linking and initialising the web engine; and, after the splash, the time from
//      its navigation to the first useful screen drawn;
//  (2) memory: PSS of all the application's processes on the welcome screen, idle on the
//      library with 200 books, and with a book open in the reader, against the bare window and
//      a bare web view showing the same page.
//
// Release build, with a display and a throwaway keyring:
//   scripts/with-test-session.sh xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/release/bench/bench_startup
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

constexpr int rounds = 5;
constexpr int cachedBooks = 200;
// Time left to a process to settle before its memory is read.
constexpr int settleMs = 3000;

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// HOME and the XDG folders of one kind of run, kept for the whole benchmark.
QProcessEnvironment environmentIn(const QString& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        environment.insert(QLatin1String(name), folder);
    }
    return environment;
}

struct Start {
    double firstFrameMs = -1;
    // From the splash's navigation to the useful screen drawn (the application only).
    double usefulAfterSplashMs = -1;
};

// `screen` is the application's first useful screen ("on-home" or "on-welcome"); empty for a
// baseline.
Start coldStart(const QString& program, const QStringList& args,
                const QProcessEnvironment& environment, const QByteArray& screen = {}) {
    const bool app = !screen.isEmpty();
    BenchChild::Process child;
    child.setEnvironment(environment);
    const long long started = child.start(program, args);
    Start figures;
    const auto firstFrame = child.waitFor("first-frame");
    if (!firstFrame) {
        std::fprintf(stderr, "%s never drew a frame\n", qPrintable(program));
        return figures;
    }
    figures.firstFrameMs = BenchChild::ms(*firstFrame - started);
    if (app) {
        const auto navigated = child.waitFor("navigated");
        const auto landed = navigated ? child.waitFor(screen) : std::nullopt;
        const auto useful = landed ? child.waitFor("useful") : std::nullopt;
        if (!useful) {
            std::fprintf(stderr, "the application did not draw %s (%s)\n", screen.constData(),
                         navigated ? "after navigating" : "no navigation");
            figures.firstFrameMs = -1;
            return figures;
        }
        figures.usefulAfterSplashMs = BenchChild::ms(*useful - *navigated);
    }
    child.waitForEnd();
    return figures;
}

double pssMiB(const BenchChild::Process& child) {
    QThread::msleep(settleMs);
    return static_cast<double>(BenchChild::pssTreeKiB(child.pid())) / 1024.0;
}

int seed(const QProcessEnvironment& environment) {
    BenchChild::Process child;
    child.setEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--seed"), QString::number(cachedBooks)});
    return child.waitForEnd() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const long long started = BenchProtocol::steadyNs();
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--app" || arg == "--app-until-useful") {
            return BenchApp::runApp(argc, argv, started, arg == "--app-until-useful");
        }
        if (arg == "--seed" && i + 1 < argc) {
            AppStartup::prepareProcess();
            QGuiApplication app(argc, argv);
            return BenchApp::seedSignedIn(QByteArray(argv[i + 1]).toInt());
        }
    }
    QCoreApplication app(argc, argv);
    if (BenchChild::pssTreeKiB(QCoreApplication::applicationPid()) == 0) {
        std::fprintf(stderr, "process memory cannot be read here (/proc)\n");
        return 1;
    }
    QTemporaryDir work;
    const QProcessEnvironment signedOut = environmentIn(work.filePath(QStringLiteral("out")));
    const QProcessEnvironment signedIn = environmentIn(work.filePath(QStringLiteral("in")));
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = BenchChild::baseline("bench_baseline_window");
    const QString bareWeb = BenchChild::baseline("bench_baseline_web");
    const QStringList quickly{QStringLiteral("--quit-after-first-frame")};
    const QStringList untilUseful{QStringLiteral("--app-until-useful")};

    // (1) Cold start, the kinds interleaved so that a busy moment hits all of them alike.
    std::vector<double> bareFrames, webFrames, welcomeFrames, homeFrames, welcomeUseful, homeUseful;
    for (int round = 0; round < rounds; ++round) {
        const Start plain = coldStart(bare, quickly, signedOut);
        const Start web = coldStart(bareWeb, quickly, signedOut);
        const Start welcome = coldStart(self, untilUseful, signedOut, "on-welcome");
        // The secret store is the session's one keyring, shared by both kinds of run: a start
        // without a saved account clears its token, so the signed-in one is saved again.
        if (seed(signedIn) != 0) {
            std::fprintf(stderr, "seeding the signed-in user failed\n");
            return 1;
        }
        const Start home = coldStart(self, untilUseful, signedIn, "on-home");
        if (plain.firstFrameMs < 0 || web.firstFrameMs < 0 || welcome.firstFrameMs < 0 ||
            home.firstFrameMs < 0) {
            std::fprintf(stderr, "a start-up measurement failed\n");
            return 1;
        }
        bareFrames.push_back(plain.firstFrameMs);
        webFrames.push_back(web.firstFrameMs);
        welcomeFrames.push_back(welcome.firstFrameMs);
        homeFrames.push_back(home.firstFrameMs);
        welcomeUseful.push_back(welcome.usefulAfterSplashMs);
        homeUseful.push_back(home.usefulAfterSplashMs);
    }
    const double bareMs = median(bareFrames);
    std::printf("cold start to the first frame (median of %d): bare window %.0f ms, bare window "
                "with the web engine %.0f ms; welcome %.0f ms (ratio %.2f), home signed in "
                "%.0f ms (ratio %.2f)\n",
                rounds, bareMs, median(webFrames), median(welcomeFrames),
                median(welcomeFrames) / bareMs, median(homeFrames), median(homeFrames) / bareMs);
    std::printf("after the splash, first useful screen drawn: welcome %.0f ms, home with %d "
                "books %.0f ms\n",
                median(welcomeUseful), cachedBooks, median(homeUseful));

    // (2) Memory.
    BenchChild::Process plain;
    plain.setEnvironment(signedOut);
    plain.start(bare, {});
    if (!plain.waitFor("first-frame")) {
        return 1;
    }
    const double bareMiB = pssMiB(plain);
    plain.stop();

    BenchChild::Process web;
    web.setEnvironment(signedOut);
    web.start(bareWeb, {});
    if (!web.waitFor("first-frame")) {
        return 1;
    }
    const double bareWebMiB = pssMiB(web);
    const QString page = QUrl::fromLocalFile(work.filePath(QStringLiteral("page/index.html")))
                             .toString(QUrl::FullyEncoded);
    BenchApp::writePagedBook(work.filePath(QStringLiteral("page")));
    web.send("open " + page.toUtf8() + " 1");
    if (!web.waitFor("drawn")) {
        return 1;
    }
    const double bareViewMiB = pssMiB(web);
    web.stop();

    BenchChild::Process welcome;
    welcome.setEnvironment(signedOut);
    welcome.start(self, {QStringLiteral("--app")});
    if (!welcome.waitFor("useful")) {
        return 1;
    }
    const double welcomeMiB = pssMiB(welcome);
    welcome.stop();

    if (seed(signedIn) != 0) {
        return 1;
    }
    BenchChild::Process reading;
    reading.setEnvironment(signedIn);
    reading.start(self, {QStringLiteral("--app")});
    if (!reading.waitFor("on-home") || !reading.waitFor("useful")) {
        std::fprintf(stderr, "the signed-in start did not reach the home screen\n");
        return 1;
    }
    reading.send("go /library");
    if (!reading.waitFor("shown")) {
        return 1;
    }
    const double libraryMiB = pssMiB(reading);
    reading.send("open " + BenchApp::pagedBook.toUtf8() + " 1");
    if (!reading.waitFor("drawn")) {
        return 1;
    }
    const double readerMiB = pssMiB(reading);
    reading.stop();

    std::printf("memory (PSS, all processes): bare window %.0f MiB, with the web engine linked "
                "%.0f MiB, bare web view showing the page %.0f MiB\n",
                bareMiB, bareWebMiB, bareViewMiB);
    std::printf("welcome %.0f MiB (ratio %.2f); library with %d books %.0f MiB (ratio %.2f); the "
                "reader adds %.0f MiB where a bare web view adds %.0f MiB (ratio %.2f)\n",
                welcomeMiB, welcomeMiB / bareMiB, cachedBooks, libraryMiB, libraryMiB / bareMiB,
                readerMiB - libraryMiB, bareViewMiB - bareWebMiB,
                (readerMiB - libraryMiB) / (bareViewMiB - bareWebMiB));
    return 0;
}
