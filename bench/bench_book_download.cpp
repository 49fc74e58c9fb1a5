// Download + install of a ~100 MB package from the local platform server, against curl +
// sha256sum + unzip run one after another on the same package; extraction alone against unzip;
// and the longest stall of the event loop, with the peak memory growth, while our download runs.
#include "bench_support.h"

#include "core/network/http_client.h"
#include "core/services/downloads/book_archive_extractor.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

struct OurRun {
    double millis = -1;
    double longestBlockMs = 0;
    qint64 rssGrowthKiB = 0;
};

OurRun downloadWithService(const QString& url, const QString& supportDir, int round) {
    AppPaths::setApplicationSupportDirOverride(supportDir);
    auto storage = std::make_shared<InMemoryLocalStorageService>();
    BookAssetDownloadService service(HttpClients::bookDownload(), storage);
    OurRun run;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&service, &BookAssetDownloadService::updated, &loop,
                     [&](const BookDownloadUpdate& update) {
                         if (update.phase == BookDownloadPhase::completed ||
                             update.phase == BookDownloadPhase::failed) {
                             ok = update.phase == BookDownloadPhase::completed;
                             if (!ok) {
                                 std::fprintf(stderr, "download failed: %s\n",
                                              qPrintable(update.error.value_or(QString())));
                             }
                             loop.quit();
                         }
                     });
    // A 1 ms heartbeat: the longest gap between beats is the longest time the loop was busy.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QElapsedTimer sinceBeat;
    const qint64 rssBefore = BenchSupport::residentKiB();
    qint64 rssPeak = rssBefore;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        run.longestBlockMs =
            std::max(run.longestBlockMs, static_cast<double>(sinceBeat.nsecsElapsed()) / 1e6);
        sinceBeat.restart();
        rssPeak = std::max(rssPeak, BenchSupport::residentKiB());
    });
    QElapsedTimer clock;
    clock.start();
    sinceBeat.start();
    heartbeat.start();
    service.start(QString::number(round), QStringLiteral("1"), url, QStringLiteral("bench"));
    loop.exec();
    run.millis = ok ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
    heartbeat.stop();
    run.rssGrowthKiB = rssPeak - rssBefore;
    AppPaths::setApplicationSupportDirOverride({});
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int megabytes = qEnvironmentVariableIntValue("BENCH_PACKAGE_MB") > 0
                              ? qEnvironmentVariableIntValue("BENCH_PACKAGE_MB")
                              : 100;
    QProcess server;
    const QString base =
        BenchSupport::startServer(server, {"--big-package-mb", QString::number(megabytes)});
    if (base.isEmpty()) {
        std::fprintf(stderr, "platform server did not start (%s)\n",
                     qPrintable(BenchSupport::serverBinary()));
        return 1;
    }
    // The benchmark book takes the id after the seed's last one.
    const QString url = base + "/files/packages/8.zip";
    QTemporaryDir work;
    const QString zip = work.path() + "/package.zip";

    // Warm the server's file into the page cache so neither side pays for the first read.
    if (BenchSupport::runCommand("curl", {"-sf", "-o", zip, url}) < 0) {
        std::fprintf(stderr, "could not fetch %s\n", qPrintable(url));
        return 1;
    }
    const qint64 size = QFileInfo(zip).size();

    constexpr int rounds = 3;
    double baseline = 1e300;
    double ours = 1e300;
    double unzipOnly = 1e300;
    double extractOnly = 1e300;
    double longestBlock = 0;
    qint64 rssGrowth = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString out = work.path() + QString("/unzip-%1").arg(round);
        const double curl = BenchSupport::runCommand("curl", {"-sf", "-o", zip, url});
        const double sha = BenchSupport::runCommand("sha256sum", {zip});
        const double unzip = BenchSupport::runCommand("unzip", {"-q", "-o", zip, "-d", out});
        if (curl < 0 || sha < 0 || unzip < 0) {
            std::fprintf(stderr, "baseline command failed\n");
            return 1;
        }
        baseline = std::min(baseline, curl + sha + unzip);
        unzipOnly = std::min(unzipOnly, unzip);
        QDir(out).removeRecursively();

        const OurRun run = downloadWithService(url, work.path() + "/support", round);
        if (run.millis < 0) {
            return 1;
        }
        ours = std::min(ours, run.millis);
        longestBlock = std::max(longestBlock, run.longestBlockMs);
        rssGrowth = std::max(rssGrowth, run.rssGrowthKiB);
        QDir(work.path() + "/support").removeRecursively();

        const QString target = work.path() + QString("/extract-%1").arg(round);
        QElapsedTimer clock;
        clock.start();
        (void)BookArchiveExtractor::extractBlocking(target, zip);
        extractOnly = std::min(extractOnly, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        QDir(target).removeRecursively();
    }

    std::printf("package: %.1f MB, best of %d rounds\n", static_cast<double>(size) / 1e6, rounds);
    std::printf("(a) download+install: %.0f ms; curl+sha256sum+unzip: %.0f ms; ratio %.2f\n", ours,
                baseline, ours / baseline);
    std::printf("(b) extraction: %.0f ms; unzip -q: %.0f ms; ratio %.2f\n", extractOnly, unzipOnly,
                extractOnly / unzipOnly);
    std::printf("(d) longest event-loop block during download+install: %.1f ms (%.3f of the "
                "download+install time)\n",
                longestBlock, longestBlock / ours);
    std::printf("    peak RSS growth during download+install: %.1f MiB (%.3f of the package "
                "size)\n",
                static_cast<double>(rssGrowth) / 1024.0,
                static_cast<double>(rssGrowth) * 1024.0 / static_cast<double>(size));
    server.kill();
    server.waitForFinished(5000);
    return 0;
}
