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
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Every file below `root` by its "/"-separated relative path, with its size.
QMap<QString, qint64> filesBelow(const QString& root) {
    // Walks `root` recursively, hidden files included, and keys each file by its path relative to
    // `root`. A QMap keeps the keys sorted, so two trees can be compared with `==`, and `keys()`
    // comes out in the same order as a sorted name list.
    QMap<QString, qint64> files;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(base.relativeFilePath(it.filePath()), it.fileInfo().size());
    }
    return files;
}

// Sums the sizes of a file map. It is used only to describe a mismatch in the error message.
long long totalBytes(const QMap<QString, qint64>& files) {
    long long total = 0;
    for (const qint64 size : files) {
        total += size;
    }
    return total;
}

// The result of one run of the service. `millis` stays -1 when the download did not complete;
// `longestBlockMs` is the widest gap between heartbeats; `rssGrowthKiB` is the peak resident size
// minus the size at the start.
struct OurRun {
    double millis = -1;
    double longestBlockMs = 0;
    qint64 rssGrowthKiB = 0;
};

// Points the application support folder at `supportDir`, runs one download and install in a nested
// event loop until the service reports a terminal phase, then clears the override so later rounds
// and the extractor run are not redirected. `round` becomes the book id, so each round installs
// under a fresh id.
OurRun downloadWithService(const QString& url, const QString& supportDir, int round) {
    AppPaths::setApplicationSupportDirOverride(supportDir);
    auto storage = std::make_shared<InMemoryLocalStorageService>();
    BookAssetDownloadService service(HttpClients::bookDownload(), storage);
    OurRun run;
    QEventLoop loop;
    bool ok = false;
    // Only the completed and failed phases end the loop; the phases before them pass through. The
    // loop is the context object, so the connection goes away with it.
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
    // A precise timer asks Qt to keep the 1 ms interval instead of letting it drift by
    // coarse-timer tolerance. Without it, the gaps between beats would not isolate blocking.
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QElapsedTimer sinceBeat;
    const qint64 rssBefore = BenchSupport::residentKiB();
    qint64 rssPeak = rssBefore;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        // The gap since the last beat is the measure. With beats every 1 ms, a 40 ms stretch in
        // which the loop runs nothing else shows up as a single 40 ms gap.
        run.longestBlockMs =
            std::max(run.longestBlockMs, static_cast<double>(sinceBeat.nsecsElapsed()) / 1e6);
        sinceBeat.restart();
        // Memory is sampled only at beats, so the peak is the largest value seen at a beat.
        rssPeak = std::max(rssPeak, BenchSupport::residentKiB());
    });
    QElapsedTimer clock;
    clock.start();
    // The gap clock starts before the first beat, so the first gap counts from the start of the
    // run.
    sinceBeat.start();
    heartbeat.start();
    service.start(QString::number(round), QStringLiteral("1"), url, QStringLiteral("bench"));
    loop.exec();
    // The elapsed time is read before the heartbeat stops. A failed run returns -1, which `main`
    // treats as fatal.
    run.millis = ok ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
    heartbeat.stop();
    run.rssGrowthKiB = rssPeak - rssBefore;
    AppPaths::setApplicationSupportDirOverride({});
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // `qEnvironmentVariableIntValue` yields 0 when the variable is unset or not a number, so any
    // non-positive value falls back to 100 MB.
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
    // Best times start at a huge value so the first round's time always replaces them through
    // `std::min`.
    double baseline = 1e300;
    double ours = 1e300;
    double unzipOnly = 1e300;
    double extractOnly = 1e300;
    double longestBlock = 0;
    qint64 rssGrowth = 0;
    // Each round times the three commands, then our service, then the extractor alone. Times keep
    // the best round, while the block and the memory growth keep the worst.
    for (int round = 0; round < rounds; ++round) {
        const QString out = work.path() + QString("/unzip-%1").arg(round);
        const double curl = BenchSupport::runCommand("curl", {"-sf", "-o", zip, url});
        const double sha = BenchSupport::runCommand("sha256sum", {zip});
        const double unzip = BenchSupport::runCommand("unzip", {"-q", "-o", zip, "-d", out});
        if (curl < 0 || sha < 0 || unzip < 0) {
            std::fprintf(stderr, "baseline command failed\n");
            return 1;
        }
        // The three commands run one after another, so their times add up. For example, 900 + 250
        // + 600 ms gives a baseline of 1750 ms.
        baseline = std::min(baseline, curl + sha + unzip);
        unzipOnly = std::min(unzipOnly, unzip);
        // The tree that unzip wrote is snapshotted before it is removed. It is the reference that
        // the extractor's output must match.
        const QMap<QString, qint64> unzipped = filesBelow(out);
        QDir(out).removeRecursively();

        const OurRun run = downloadWithService(url, work.path() + "/support", round);
        if (run.millis < 0) {
            return 1;
        }
        ours = std::min(ours, run.millis);
        longestBlock = std::max(longestBlock, run.longestBlockMs);
        rssGrowth = std::max(rssGrowth, run.rssGrowthKiB);
        // The support folder is emptied after each round so the next install does not find earlier
        // files.
        QDir(work.path() + "/support").removeRecursively();

        const QString target = work.path() + QString("/extract-%1").arg(round);
        QElapsedTimer clock;
        clock.start();
        ExtractedBook extracted;
        // `extractBlocking` reports a refused package by throwing, and that ends the benchmark
        // with exit code 1.
        try {
            extracted = BookArchiveExtractor::extractBlocking(target, zip);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the extractor refused the package: %s\n", error.what());
            return 1;
        }
        extractOnly = std::min(extractOnly, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // A partial extraction would be a fast one: what was written must be what unzip wrote,
        // file for file and byte for byte in size, and the result must name every file.
        const QMap<QString, qint64> written = filesBelow(target);
        // The names are sorted so they line up with the ordered keys of `written`.
        QStringList named = extracted.files;
        named.sort();
        if (written != unzipped || named != QStringList(written.keys()) ||
            extracted.indexRelativePath.isEmpty()) {
            std::fprintf(stderr,
                         "the extraction differs from unzip's: %lld files, %lld bytes written "
                         "against %lld files, %lld bytes; %lld files named\n",
                         static_cast<long long>(written.size()), totalBytes(written),
                         static_cast<long long>(unzipped.size()), totalBytes(unzipped),
                         static_cast<long long>(extracted.files.size()));
            return 1;
        }
        QDir(target).removeRecursively();
    }

    // Megabytes here are decimal (1e6 bytes), while the memory figure below is in binary MiB.
    std::printf("package: %.1f MB, best of %d rounds\n", static_cast<double>(size) / 1e6, rounds);
    std::printf("(a) download+install: %.0f ms; curl+sha256sum+unzip: %.0f ms; ratio %.2f\n", ours,
                baseline, ours / baseline);
    std::printf("(b) extraction: %.0f ms; unzip -q: %.0f ms; ratio %.2f\n", extractOnly, unzipOnly,
                extractOnly / unzipOnly);
    std::printf("(d) longest event-loop block during download+install: %.1f ms (%.3f of the "
                "download+install time)\n",
                longestBlock, longestBlock / ours);
    // Growth is kept in KiB. Dividing by 1024 gives MiB, and multiplying by 1024 gives bytes for
    // the share of the package. For example, 51200 KiB is 50.0 MiB, and against 100e6 bytes that
    // is 0.524.
    std::printf("    peak RSS growth during download+install: %.1f MiB (%.3f of the package "
                "size)\n",
                static_cast<double>(rssGrowth) / 1024.0,
                static_cast<double>(rssGrowth) * 1024.0 / static_cast<double>(size));
    // The server is killed, then given up to 5 s to exit.
    server.kill();
    server.waitForFinished(5000);
    return 0;
}
