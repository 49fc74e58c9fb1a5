/*
 * Exercises the book package download service end to end against a local platform server fixture
 * whose package routes can be told to stall, drop, delay or answer with a chosen status and body.
 * Each test builds its service through makeService, which hands it a manual timer factory for its
 * waits and records every emitted update in order; a second manual clock drives the HTTP client's
 * stall limit, so tests can run out waits without real sleeping. waitUntil spins the event loop
 * and fires pending service waits until a condition holds, and verifyInstalledMatches compares the
 * installed folder, the manifest hash and any leftover partial state with the package fetched
 * directly from the server. A Qt message handler keeps the service's download and archive log
 * lines, so tests can assert on the resume decisions and byte counts the service logs. Every test
 * runs under a fresh temporary application support folder and a fresh in-memory storage.
 */
#include "core/network/http_client.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/downloads/book_download_errors.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/log_categories.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"
#include "zip_builder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace std::chrono_literals;

namespace {

// Captured download and archive log lines. They are cleared in init, and again by tests that want
// to check only a second attempt.
QStringList g_log;
// Handler that was installed before captureLog. It is kept so that every message still reaches it.
QtMessageHandler g_previous = nullptr;

// Installed for the whole run. It keeps only lines whose tagged form begins with one of the two
// download tags, then forwards every message, kept or not, to the earlier handler.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = taggedLogLine(context.category, message);
    if (line.startsWith("[BookDownload]") || line.startsWith("[BookArchive]")) {
        g_log.append(line);
    }
    if (g_previous) {
        g_previous(type, context, message);
    }
}

// Substring match over any captured line. Tests check fragments such as "resuming (#1)" or "(had
// 2000 bytes locally)" without depending on the rest of the wording.
bool logContains(const QString& piece) {
    for (const auto& line : g_log) {
        if (line.contains(piece)) {
            return true;
        }
    }
    return false;
}

// Entry name → content of a ZIP archive held in memory.
QMap<QString, QByteArray> zipContents(const QByteArray& bytes) {
    QMap<QString, QByteArray> contents;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source is created with freep 0, so libzip never frees the QByteArray's memory. On
    // a failed open the caller still owns the source and frees it here; on success the archive
    // owns it and zip_discard releases both.
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // An unreadable archive yields an empty map. verifyInstalledMatches treats that as a failure
    // through its isEmpty check.
    if (archive == nullptr) {
        zip_source_free(source);
        return contents;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        const QString name = QString::fromUtf8(stat.name);
        // Directory entries are skipped, so the map holds only files. This matches the files-only
        // listing of the installed folder that it is compared with.
        if (name.endsWith('/')) {
            continue;
        }
        // Sized from the entry's stat size and left uninitialized, because zip_fread fills all of
        // it.
        QByteArray content(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        contents.insert(name, content);
    }
    zip_discard(archive);
    return contents;
}

} // namespace

// Qt test class: QTest runs each private slot as a test, with init before and cleanup after it,
// and each "_data" slot supplies rows to the slot of the same name. Every member except the server
// is rebuilt in init, so no test sees another's files, records, clocks or updates.
class TestBookAssetDownloadService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void installsThePackageWithUpdatesInOrder();
    void droppedConnectionResumesWithARangeRequest();
    void stalledBodyResumesAfterTheStallLimit();
    void failuresGiveTheirMessages_data();
    void failuresGiveTheirMessages();
    void rangeNotSatisfiableWithBytesOnDisk_data();
    void rangeNotSatisfiableWithBytesOnDisk();
    void partialDownloadOfAKilledProcessResumes();
    void hostilePackageIsRefusedWithAReport();
    void partialWithoutAMatchingRecordStartsOver_data();
    void partialWithoutAMatchingRecordStartsOver();
    void fullDiskKeepsTheInstalledCopy();
    void pauseAllThenStartResumes();
    void cancelLeavesNothingBehind();
    void badIdentifiersAreRefused();
    void oneJobPerBookAndPerUser();
    void listenerMayRestartAFailedBook();
    void manifestDecidesWhatIsInstalled();
    void closingKeepsEveryPartialForTheNextStart();
    void finishedPackageThatDoesNotUnpackIsClearedForRetry_data();
    void finishedPackageThatDoesNotUnpackIsClearedForRetry();
    void rangeStartingElsewhereIsNeverAppended();
    void jobCancelledDuringPromotionWritesNoManifest();

private:
    std::unique_ptr<BookAssetDownloadService>
    makeService(BookAssetDownloadService::Options options = {});
    QString packageUrl(const QString& bookId = "1") const;
    QByteArray fetchPackage(const QString& bookId, QByteArray* etag = nullptr);
    // What an earlier attempt leaves behind: part of the package and the record beside it.
    bool writePartialPackage(const QString& bookId, const QByteArray& bytes);
    void writePartialRecord(const QString& bookId, qint64 totalBytes,
                            std::optional<QString> etag = std::nullopt);
    // Starts book 1 on a server that stalls once after `bytes`; true once those are on disk.
    bool startUntilStalled(BookAssetDownloadService& service, qint64 bytes);
    // Runs the loop, moving the service's clock past every wait it arms, until pred holds.
    bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 20s);
    bool waitForPhase(const QString& bookId, BookDownloadPhase phase, const QString& userId = "u1");
    QList<BookDownloadUpdate> updatesOf(const QString& bookId) const;
    void verifyInstalledMatches(BookAssetDownloadService& service, const QString& bookId,
                                const QByteArray& package, bool partialCleared = true);

    // Created once in initTestCase and shared by all tests. init resets it before each one.
    std::unique_ptr<PlatformServerFixture> m_server;
    // Temporary folder used as the application support folder. Reassigning it in init destroys the
    // previous QTemporaryDir, which removes that test's files.
    std::unique_ptr<QTemporaryDir> m_support;
    // Holds the manifest and partial records. It is shared by every service made in a test, so a
    // service created after another one was destroyed reads the same records.
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    // Timer factory given to each service as its timers. waitUntil advances it, and the failure
    // tests read now() to measure how long the back-off waits were.
    std::shared_ptr<ManualTimerFactory> m_waits;
    // Clock of the book download HTTP client, separate from m_waits. Tests advance it by hand to
    // reach the 120 s stall limit without firing the service's own waits.
    std::shared_ptr<ManualTimerFactory> m_clientClock;
    std::shared_ptr<HttpClient> m_http;
    // Every update emitted by any service made through makeService, in the order it was emitted.
    QList<BookDownloadUpdate> m_updates;
};

// Runs once before all tests. It installs the log capture and starts the shared server, and the
// run fails at once if the server is not running.
void TestBookAssetDownloadService::initTestCase() {
    g_previous = qInstallMessageHandler(captureLog);
    m_server = std::make_unique<PlatformServerFixture>();
    QVERIFY(m_server->isRunning());
}

void TestBookAssetDownloadService::init() {
    // A failed reset fails the test before anything else is set up.
    QVERIFY(m_server->reset());
    m_support = std::make_unique<QTemporaryDir>();
    // BookInstallStore builds its paths under this override, so all package, partial and book
    // folders of the test land in the temporary folder.
    AppPaths::setApplicationSupportDirOverride(m_support->path());
    m_storage = std::make_shared<InMemoryLocalStorageService>();
    m_waits = std::make_shared<ManualTimerFactory>();
    m_clientClock = std::make_shared<ManualTimerFactory>();
    // Built on m_clientClock rather than m_waits. This lets stall limits and service back-off
    // waits be advanced independently.
    m_http = HttpClients::bookDownload(m_clientClock);
    m_updates.clear();
    g_log.clear();
}

void TestBookAssetDownloadService::cleanup() {
    // Drops the override after each test. The next init points it at a new folder.
    AppPaths::setApplicationSupportDirOverride({});
}

std::unique_ptr<BookAssetDownloadService>
TestBookAssetDownloadService::makeService(BookAssetDownloadService::Options options) {
    options.timers = m_waits;
    auto service =
        std::make_unique<BookAssetDownloadService>(m_http, m_storage, std::move(options));
    connect(service.get(), &BookAssetDownloadService::updated, this,
            [this](const BookDownloadUpdate& update) { m_updates.append(update); });
    return service;
}

QString TestBookAssetDownloadService::packageUrl(const QString& bookId) const {
    // Package route of the fixture for one book. Faults are set on this same path, so they apply
    // to the service's requests.
    return m_server->baseUrl().toString() + "/files/packages/" + bookId + ".zip";
}

// Uses a plain client on the real clock. Tests call it before setting any fault on the route, so
// the bytes returned are the reference package. The etag is left empty if the response has none.
QByteArray TestBookAssetDownloadService::fetchPackage(const QString& bookId, QByteArray* etag) {
    auto client = HttpClients::raw();
    HttpRequest request;
    request.url = packageUrl(bookId);
    const HttpResponse response = runTask(client->send(request));
    if (etag) {
        *etag = response.headers.value("etag").value_or(QByteArray());
    }
    return response.rawBody;
}

bool TestBookAssetDownloadService::writePartialPackage(const QString& bookId,
                                                       const QByteArray& bytes) {
    // Writes directly to the path where the service looks for the partial package of user u1,
    // replacing any earlier content. It returns false when the open fails or the write is short.
    QFile file(BookInstallStore::partialPackagePath("u1", bookId));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void TestBookAssetDownloadService::writePartialRecord(const QString& bookId, qint64 totalBytes,
                                                      std::optional<QString> etag) {
    // The record the service reads beside a partial file. totalBytes is the full package size, and
    // etag, when given, is the validator for resuming.
    PartialDownloadState state;
    state.updatedAt = QDateTime::currentDateTime();
    state.etag = std::move(etag);
    state.totalBytes = totalBytes;
    BookInstallStore(m_storage).writePartial("u1", bookId, state);
}

bool TestBookAssetDownloadService::startUntilStalled(BookAssetDownloadService& service,
                                                     qint64 bytes) {
    // "times" 1 makes only the first request stall after `bytes`. A resumed request is then served
    // normally and can complete.
    if (!m_server->setFault("GET", "/files/packages/1.zip",
                            {{"type", "stall_after"}, {"bytes", bytes}, {"times", 1}})) {
        return false;
    }
    service.start("1", {}, packageUrl(), "u1");
    const QString partial = BookInstallStore::partialPackagePath("u1", "1");
    // The stall holds the file at exactly `bytes` until the client's stall limit is run out. This
    // is why the wait compares for equality.
    return waitUntil([&] { return QFileInfo(partial).size() == bytes; });
}

bool TestBookAssetDownloadService::waitUntil(const std::function<bool()>& pred,
                                             std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        // Advances by the smallest armed interval, so the earliest wait fires first and at most
        // one interval passes per loop. For example, with 400 ms and 1600 ms armed, only 400 ms
        // pass this round.
        const auto active = m_waits->activeIntervals();
        if (!active.empty()) {
            m_waits->advance(*std::min_element(active.begin(), active.end()));
        }
        // Gives the event loop about 2 ms of real time, so network replies and queued signals are
        // delivered between checks.
        QTest::qWait(2);
        // The limit is measured in real time, not on either manual clock.
        if (clock.elapsed() > limit.count()) {
            return false;
        }
    }
    return true;
}

bool TestBookAssetDownloadService::waitForPhase(const QString& bookId, BookDownloadPhase phase,
                                                const QString& userId) {
    // Searches every recorded update, so a matching phase seen earlier still counts even if later
    // updates followed. Tests that reuse a service clear m_updates first, so an old completion
    // cannot satisfy a new wait.
    return waitUntil([&] {
        for (const auto& update : m_updates) {
            if (update.bookId == bookId && update.userId == userId && update.phase == phase) {
                return true;
            }
        }
        return false;
    });
}

// Filtering keeps the order of emission, which the ordering tests depend on.
QList<BookDownloadUpdate> TestBookAssetDownloadService::updatesOf(const QString& bookId) const {
    QList<BookDownloadUpdate> result;
    for (const auto& update : m_updates) {
        if (update.bookId == bookId) {
            result.append(update);
        }
    }
    return result;
}

void TestBookAssetDownloadService::verifyInstalledMatches(BookAssetDownloadService& service,
                                                          const QString& bookId,
                                                          const QByteArray& package,
                                                          bool partialCleared) {
    // The service must report the book installed before the files are compared.
    QVERIFY(runTask(service.isDownloaded("u1", bookId)));
    const QString folder = BookInstallStore::bookFolder("u1", bookId);
    const auto contents = zipContents(package);
    QVERIFY(!contents.isEmpty());
    QStringList installed;
    // Recursive listing of files only, turned into paths relative to the book folder. Any extra
    // file, such as a leftover from an earlier copy, fails the comparison with the archive's entry
    // names.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        installed << QDir(folder).relativeFilePath(it.next());
    }
    installed.sort();
    QStringList names = contents.keys();
    names.sort();
    QCOMPARE(installed, names);
    for (auto entry = contents.begin(); entry != contents.end(); ++entry) {
        QFile file(folder + "/" + entry.key());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == entry.value(), qPrintable(entry.key()));
    }
    // A missing manifest parses as an empty object. The sha256 check then fails cleanly instead of
    // dereferencing an empty optional.
    const Json manifest =
        Json::parse(m_storage->getString(BookInstallStore::manifestKey("u1", bookId))
                        .value_or("{}")
                        .toStdString());
    QVERIFY(manifest.value("sha256", std::string()) ==
            QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex().toStdString());
    // Callers pass false when a failed later attempt is expected to keep its partial record.
    if (partialCleared) {
        QVERIFY(!QFile::exists(BookInstallStore::partialPackagePath("u1", bookId)));
        QVERIFY(!QFile::exists(BookInstallStore::partialFolder("u1", bookId)));
        QVERIFY(!m_storage->getString(BookInstallStore::partialKey("u1", bookId)));
    }
}

void TestBookAssetDownloadService::installsThePackageWithUpdatesInOrder() {
    const QByteArray package = fetchPackage("1");
    QVERIFY(package.size() > 1000);
    auto service = makeService();
    // The URL is padded with spaces, so the job only works if the service trims the address.
    service->start("1", QStringLiteral("v7"), "  " + packageUrl() + " ", "u1");
    // The job is registered by the time start returns, before any network activity.
    QVERIFY(service->isDownloading("u1", "1"));
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));

    // running 0, downloading steps, extracting 0.9, verifying 0.97, completed 1.0
    const auto updates = updatesOf("1");
    QVERIFY(updates.size() >= 5);
    QCOMPARE(updates.first().phase, BookDownloadPhase::running);
    QCOMPARE(updates.first().progress, 0.0);
    double last = 0.0;
    int extracting = -1;
    // Starts after the initial running update. Downloading updates must not decrease, must stay at
    // or below 0.9 and must each carry the full package size. The index of the first update of
    // another stage is remembered.
    for (int i = 1; i < updates.size(); ++i) {
        const auto& u = updates[i];
        if (u.stage == BookDownloadStage::downloading) {
            QCOMPARE(u.phase, BookDownloadPhase::running);
            QVERIFY(u.progress >= last && u.progress <= 0.9);
            QCOMPARE(u.totalBytes, qint64(package.size()));
            last = u.progress;
        } else if (extracting < 0) {
            extracting = i;
        }
    }
    // A value above 1 means at least one downloading update came between the start and extraction.
    QVERIFY(extracting > 1);
    // The last downloading update reports the whole package and the 0.9 reached at the end of the
    // download.
    QCOMPARE(updates[extracting - 1].downloadedBytes, qint64(package.size()));
    QCOMPARE(updates[extracting - 1].progress, 0.9);
    // Exactly three updates follow the download: extracting, verifying and completed, with nothing
    // else in between or after.
    QCOMPARE(updates.size(), extracting + 3);
    QCOMPARE(updates[extracting].stage, BookDownloadStage::extracting);
    QCOMPARE(updates[extracting].progress, 0.9);
    QCOMPARE(updates[extracting + 1].stage, BookDownloadStage::verifying);
    QCOMPARE(updates[extracting + 1].progress, 0.97);
    QCOMPARE(updates[extracting + 2].phase, BookDownloadPhase::completed);
    QCOMPARE(updates[extracting + 2].progress, 1.0);
    QVERIFY(!updates.last().error);
    QVERIFY(!service->isDownloading("u1", "1"));
    QVERIFY(service->activeDownloadsFor("u1").isEmpty());

    verifyInstalledMatches(*service, "1", package);
    const QString manifestText = *m_storage->getString(BookInstallStore::manifestKey("u1", "1"));
    const Json manifest = Json::parse(manifestText.toStdString());
    // Collects the keys in the order the Json type yields them. The expected list then fixes both
    // the set of keys and that order.
    std::vector<std::string> keys;
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        keys.push_back(it.key());
    }
    QCOMPARE(keys, (std::vector<std::string>{"version", "files", "indexRelativePath",
                                             "downloadedAt", "etag", "lastModified", "sha256",
                                             "totalBytes", "bookVersion"}));
    QVERIFY(manifest["version"] == Json(3));
    QCOMPARE(manifest["sha256"].get<std::string>(),
             QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex().toStdString());
    QVERIFY(manifest["totalBytes"] == Json(package.size()));
    QVERIFY(manifest["bookVersion"] == Json("v7"));
    QVERIFY(manifest["etag"].is_string());
    // The start page resolves to index.html inside the installed book folder.
    QCOMPARE(runTask(service->localIndexPath("u1", "1")),
             BookInstallStore::bookFolder("u1", "1") + "/index.html");
    QCOMPARE(runTask(service->downloadedBookVersion("u1", "1")), std::optional<QString>("v7"));
    QCOMPARE(runTask(service->downloadedSize("u1", "1")), std::optional<qint64>(package.size()));
    QVERIFY(runTask(service->downloadedAt("u1", "1")).has_value());

    // Progress is throttled to per-mille steps, not one update per chunk.
    QVERIFY(updates.size() <= 1000 + 5);
}

void TestBookAssetDownloadService::droppedConnectionResumesWithARangeRequest() {
    const QByteArray package = fetchPackage("1");
    // The server closes the first response after 3000 bytes. The second request must be a range
    // request that is answered 206 and appended to the 3000 bytes kept.
    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip",
                               {{"type", "drop_after"}, {"bytes", 3000}, {"times", 1}}));
    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY2(logContains("resuming (#1)"), qPrintable(g_log.join('\n')));
    QVERIFY(logContains("HTTP 206"));
    QVERIFY(logContains("(had 3000 bytes locally)"));
    verifyInstalledMatches(*service, "1", package);
    // The hash covers both attempts' bytes.
    const Json manifest =
        Json::parse(m_storage->getString(BookInstallStore::manifestKey("u1", "1"))->toStdString());
    QCOMPARE(manifest["sha256"].get<std::string>(),
             QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex().toStdString());
}

void TestBookAssetDownloadService::stalledBodyResumesAfterTheStallLimit() {
    const QByteArray package = fetchPackage("1");
    auto service = makeService();
    // Stalls the first response at 2000 bytes on disk.
    QVERIFY(startUntilStalled(*service, 2000));
    // Lets the client arm its stall timer before the clock is checked.
    QTest::qWait(50);
    QVERIFY(m_clientClock->hasActive(120s));
    // One second short of the limit: the job is still running and no resume has been logged. This
    // shows the limit does not fire early.
    m_clientClock->advance(119s);
    QTest::qWait(20);
    QVERIFY(updatesOf("1").last().phase == BookDownloadPhase::running);
    QVERIFY(!logContains("resuming"));
    // The final second reaches exactly 120 s and triggers the resume from the 2000 bytes kept.
    m_clientClock->advance(1s);
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY(logContains("resuming (#1)"));
    QVERIFY(logContains("(had 2000 bytes locally)"));
    verifyInstalledMatches(*service, "1", package);
}

void TestBookAssetDownloadService::failuresGiveTheirMessages_data() {
    // Columns: the fault to set on the route (empty means none), the book, the expected error
    // text, and the expected contentUnavailable flag.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("bookId");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("unavailable");

    QTest::newRow("html instead of a package")
        << QJsonObject{{"type", "html"}} << "1"
        << "The server returned a web page instead of the book file. Sign in again, then retry "
           "the download."
        << false;
    QTest::newRow("not a zip") << QJsonObject{{"type", "respond"},
                                              {"status", 200},
                                              {"body", "just some text"},
                                              {"content_type", "application/octet-stream"}}
                               << "1"
                               << "The downloaded book package is not a valid file. Please retry."
                               << false;
    QTest::newRow("404") << QJsonObject{{"type", "respond"}, {"status", 404}, {"body", "{}"}} << "1"
                         << "This book has no data available right now." << true;
    // Empty fault for book 4: the row relies on the fixture having no package for that book.
    QTest::newRow("seed package missing") << QJsonObject{} << "4"
                                          << "This book has no data available right now." << true;
    QTest::newRow("500 after retries")
        << QJsonObject{{"type", "respond"}, {"status", 500}, {"body", "{}"}} << "1"
        << "Download failed. Check your connection and try again." << false;
    // A 416 with no saved bytes counts as a refusal. It does not count as an already complete
    // file.
    QTest::newRow("416 with nothing saved")
        << QJsonObject{{"type", "respond"}, {"status", 416}, {"body", ""}} << "1"
        << "The server refused the download. Please try again." << false;
    QTest::newRow("empty body") << QJsonObject{{"type", "respond"}, {"status", 200}, {"body", ""}}
                                << "1"
                                << "The book package came back empty." << false;
    // Stalls before the first byte on every request, since "times" is absent. Only the retry limit
    // ends the job.
    QTest::newRow("stall before any byte")
        << QJsonObject{{"type", "stall_after"}, {"bytes", 0}} << "1"
        << "Download failed. Check your connection and try again." << false;
}

void TestBookAssetDownloadService::failuresGiveTheirMessages() {
    QFETCH(QJsonObject, fault);
    QFETCH(QString, bookId);
    if (!fault.isEmpty()) {
        QVERIFY(m_server->setFault("GET", "/files/packages/" + bookId + ".zip", fault));
    }
    auto service = makeService();
    service->start(bookId, {}, packageUrl(bookId), "u1");
    // Without "times", each attempt stalls, so each armed stall limit has to be run out by hand.
    if (fault.value("type") == "stall_after") {
        // Every answer stalls: each armed stall limit is run out until the job gives up.
        QVERIFY(waitUntil([&] {
            if (!updatesOf(bookId).isEmpty() &&
                updatesOf(bookId).last().phase == BookDownloadPhase::failed) {
                return true;
            }
            // Advances only once the client has armed its 120 s limit. Advancing earlier would
            // fire nothing, and the next attempt's limit would then never be reached.
            if (m_clientClock->hasActive(120s)) {
                QTest::qWait(20);
                m_clientClock->advance(120s);
            }
            return false;
        }));
    }
    QVERIFY(waitForPhase(bookId, BookDownloadPhase::failed));
    const auto last = updatesOf(bookId).last();
    // QTEST compares against the current row's column of the same name.
    QTEST(last.error.value_or(QString()), "message");
    QTEST(last.contentUnavailable, "unavailable");
    QVERIFY(!service->isDownloading("u1", bookId));
    QVERIFY(service->activeDownloadsFor("u1").isEmpty());
    if (last.contentUnavailable) {
        // No back-off wait was advanced, so the manual service clock still reads zero.
        QCOMPARE(m_waits->now(), 0ms); // client errors are not retried
    }
    if (QTest::currentDataTag() == QByteArray("500 after retries")) {
        // Four tries: three back-off waits of 400, 800 and 1600 ms plus jitter.
        QVERIFY(m_waits->now() >= 2800ms && m_waits->now() < 2800ms + 750ms);
    }
}

void TestBookAssetDownloadService::rangeNotSatisfiableWithBytesOnDisk_data() {
    QTest::addColumn<bool>("complete");
    // Rows: whether the whole package or only half of it is already saved.
    QTest::addColumn<QString>("message"); // empty: installed
    QTest::newRow("whole file saved") << true << "";
    QTest::newRow("half saved")
        << false
        << "The saved download was incomplete and has been cleared. Try downloading again.";
}

void TestBookAssetDownloadService::rangeNotSatisfiableWithBytesOnDisk() {
    QFETCH(bool, complete);
    QFETCH(QString, message);
    const QByteArray package = fetchPackage("1");
    QVERIFY(writePartialPackage("1", complete ? package : package.left(package.size() / 2)));
    // The record carries a validator the server never issued. Under a 416, the saved file that
    // reaches totalBytes is expected to install, and the half file is expected to be cleared with
    // the message.
    writePartialRecord("1", package.size(), "\"stale\"");
    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip",
                               {{"type", "respond"}, {"status", 416}, {"body", ""}}));

    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    if (message.isEmpty()) {
        QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
        verifyInstalledMatches(*service, "1", package);
    } else {
        QVERIFY(waitForPhase("1", BookDownloadPhase::failed));
        QCOMPARE(updatesOf("1").last().error.value_or(QString()), message);
        // The failure path removes both the partial file and its record, so the next attempt
        // starts from zero.
        QVERIFY(!QFile::exists(BookInstallStore::partialPackagePath("u1", "1")));
        QVERIFY(!m_storage->getString(BookInstallStore::partialKey("u1", "1")));
    }
}

void TestBookAssetDownloadService::partialDownloadOfAKilledProcessResumes() {
    QByteArray etag;
    const QByteArray package = fetchPackage("1", &etag);
    QVERIFY(!etag.isEmpty());
    // What a process killed mid-download leaves: part of the file and its record.
    auto leavePartial = [&](const QString& bookId, qint64 bytes) {
        QVERIFY(writePartialPackage(bookId, package.left(bytes)));
        writePartialRecord(bookId, package.size(), QString::fromUtf8(etag));
    };
    leavePartial("1", 1234);
    leavePartial("2", 1000);
    // Book 2 keeps its record but loses its file.
    QFile::remove(BookInstallStore::partialPackagePath("u1", "2")); // deleted by hand

    auto service = makeService();
    // Three books are passed. Book 1 resumes, book 2 is skipped because its file is gone, and book
    // 3 has only a blank address, so it must not start.
    runTask(service->resumeInterrupted("u1", {{"1", QStringLiteral("v1"), packageUrl("1")},
                                              {"2", {}, packageUrl("2")},
                                              {"3", {}, "  "}}));
    QVERIFY(service->isDownloading("u1", "1"));
    QVERIFY(!service->isDownloading("u1", "2"));
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY(logContains("HTTP 206"));
    QVERIFY(logContains("(had 1234 bytes locally)"));
    // Resumed from the byte it stopped at: the first update already reports the saved bytes.
    QCOMPARE(updatesOf("1").at(1).downloadedBytes, qint64(1234));
    verifyInstalledMatches(*service, "1", package);
    QVERIFY(updatesOf("2").isEmpty());

    // An installed book is not restarted.
    leavePartial("1", 10);
    m_updates.clear();
    runTask(service->resumeInterrupted("u1", {{"1", {}, packageUrl("1")}}));
    QVERIFY(!service->isDownloading("u1", "1"));
}

// A complete package already on disk (the server answers 416 to the range) goes straight to
// unpacking, so a hostile archive reaches the extractor through the whole pipeline.
void TestBookAssetDownloadService::hostilePackageIsRefusedWithAReport() {
    const QString partial = BookInstallStore::partialPackagePath("u1", "1");
    // Writes the archive directly at the partial path. Its second entry climbs two folders up from
    // wherever it would be unpacked.
    QVERIFY(buildZip(partial, {{"index.html", "<html></html>"}, {"../../escape.html", "x"}}));
    // No etag is given. totalBytes equals the archive's size, so the saved file counts as
    // complete.
    writePartialRecord("1", QFileInfo(partial).size());
    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip",
                               {{"type", "respond"}, {"status", 416}, {"body", ""}}));
    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::failed));
    QCOMPARE(updatesOf("1").last().error.value_or(QString()),
             QStringLiteral("The book package contains an unsafe file path (../../escape.html)."));
    QVERIFY(logContains("archive error"));
    // The failure report is written beside the partial file with an ".error.txt" suffix.
    QFile report(partial + ".error.txt");
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(report.readAll().contains(
        "message: The book package contains an unsafe file path (../../escape.html)."));
    // Checks the two places the climbing entry could land, and checks that no book folder was
    // created.
    QVERIFY(!QFile::exists(m_support->path() + "/books/escape.html"));
    QVERIFY(!QFile::exists(m_support->path() + "/escape.html"));
    QVERIFY(!QFile::exists(BookInstallStore::bookFolder("u1", "1")));
    QVERIFY(!runTask(service->isDownloaded("u1", "1")));
}

void TestBookAssetDownloadService::partialWithoutAMatchingRecordStartsOver_data() {
    // Every row expects a fresh "HTTP 200" download instead of a 206 resume.
    QTest::addColumn<QString>("record"); // "none", "stale" (validator changed) or "unreadable"
    QTest::addColumn<QString>("logged");
    QTest::newRow("no record") << "none"
                               << "HTTP 200";
    QTest::newRow("stale validator") << "stale"
                                     << "HTTP 200";
    QTest::newRow("unreadable record") << "unreadable"
                                       << "HTTP 200";
}

// Bytes on disk are only trusted with a record whose validator the server still accepts;
// otherwise the package is fetched whole and the file rewritten from its start.
void TestBookAssetDownloadService::partialWithoutAMatchingRecordStartsOver() {
    QFETCH(QString, record);
    QFETCH(QString, logged);
    const QByteArray package = fetchPackage("1");
    // 1500 filler bytes that match no part of the real package.
    QVERIFY(writePartialPackage("1", QByteArray(1500, 'z'))); // bytes of another version
    if (record == "stale") {
        writePartialRecord("1", package.size(), "\"old-version\"");
    } else if (record == "unreadable") {
        // A numeric etag makes the record unreadable.
        runTask(m_storage->setString(BookInstallStore::partialKey("u1", "1"), "{\"etag\": 5}"));
    }
    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY2(logContains(logged), qPrintable(g_log.join('\n')));
    // A stale record still reports its 1500 bytes before the server turns the validator down. A
    // missing or unreadable record makes the service count 0 bytes from the start.
    QVERIFY(logContains(record == "stale" ? "(had 1500 bytes locally)" : "(had 0 bytes locally)"));
    verifyInstalledMatches(*service, "1", package);
}

void TestBookAssetDownloadService::fullDiskKeepsTheInstalledCopy() {
    // Writes to /dev/full always fail with no space left on the device.
    if (!QFileInfo("/dev/full").isWritable()) {
        QSKIP("/dev/full is not available");
    }
    const QByteArray package = fetchPackage("1");
    {
        // This service installs v1 and is destroyed at the end of the block, before the second
        // service starts.
        auto service = makeService();
        service->start("1", QStringLiteral("v1"), packageUrl(), "u1");
        QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    }
    m_updates.clear();
    BookAssetDownloadService::Options options;
    // Sends every package write of the second service to /dev/full, so the v2 download fails on
    // its first write.
    options.packageWritePath = [](const QString&) { return QStringLiteral("/dev/full"); };
    auto service = makeService(std::move(options));
    service->start("1", QStringLiteral("v2"), packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::failed));
    QCOMPARE(updatesOf("1").last().error.value_or(QString()),
             QStringLiteral("Not enough storage space to download this book."));
    // The failure is logged as a filesystem error and reported as lack of storage.
    QVERIFY(logContains("filesystem error"));
    // The failed attempt keeps its record for a later resume; the installed copy is untouched.
    verifyInstalledMatches(*service, "1", package, false);
    QCOMPARE(runTask(service->downloadedBookVersion("u1", "1")), std::optional<QString>("v1"));
}

void TestBookAssetDownloadService::pauseAllThenStartResumes() {
    const QByteArray package = fetchPackage("1");
    auto service = makeService();
    QVERIFY(startUntilStalled(*service, 2500));
    // Pauses the job while it is stalled at 2500 bytes.
    service->pauseAll();
    QVERIFY(waitForPhase("1", BookDownloadPhase::paused));
    QVERIFY(!service->isDownloading("u1", "1"));
    const auto active = service->activeDownloadsFor("u1");
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.first().phase, BookDownloadPhase::paused);
    // activeDownloadsFor lists jobs of the given user only.
    QVERIFY(service->activeDownloadsFor("u2").isEmpty());
    QCOMPARE(QFileInfo(BookInstallStore::partialPackagePath("u1", "1")).size(), qint64(2500));
    QVERIFY(m_storage->getString(BookInstallStore::partialKey("u1", "1")));

    // The next library load of the same user goes on from the saved bytes.
    runTask(service->resumeInterrupted("u2", {{"1", {}, packageUrl()}}));
    QVERIFY(!service->isDownloading("u1", "1"));
    runTask(service->resumeInterrupted("u1", {{"1", {}, packageUrl()}}));
    QVERIFY(service->isDownloading("u1", "1"));
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY(logContains("(had 2500 bytes locally)"));
    verifyInstalledMatches(*service, "1", package);
}

void TestBookAssetDownloadService::cancelLeavesNothingBehind() {
    auto service = makeService();
    QVERIFY(startUntilStalled(*service, 2500));
    QTest::qWait(20);
    // Update count before cancelling. Cancelling must add none, even after a further 100 ms of
    // event processing.
    const auto before = updatesOf("1").size();
    // The cancel is awaited. After it, the partial file, its folder, its record and the job entry
    // must all be gone.
    runTask(service->cancel("u1", "1"));
    QVERIFY(!service->isDownloading("u1", "1"));
    QTest::qWait(100);
    QCOMPARE(updatesOf("1").size(), before);
    QVERIFY(!QFile::exists(BookInstallStore::partialPackagePath("u1", "1")));
    QVERIFY(!QFile::exists(BookInstallStore::partialFolder("u1", "1")));
    QVERIFY(!m_storage->getString(BookInstallStore::partialKey("u1", "1")));
    QVERIFY(service->activeDownloadsFor("u1").isEmpty());
}

void TestBookAssetDownloadService::badIdentifiersAreRefused() {
    auto service = makeService();
    const QString cant = QStringLiteral("This book can't be downloaded.");
    // Four starts, each with one bad identifier: a dot in the user, a climbing book id, a slash in
    // the user, and a trailing newline.
    service->start("1", {}, packageUrl(), "u.1");
    service->start("../1", {}, packageUrl(), "u1");
    service->start("1", {}, packageUrl(), "u/1");
    service->start("1", {}, packageUrl(), "u1\n"); // "$" alone would let this through
    // Waits for at least eight updates, then settles for a short time so that late updates are
    // counted too.
    QVERIFY(waitUntil([&] { return m_updates.size() >= 8; }));
    QTest::qWait(20);
    int failed = 0;
    for (const auto& update : m_updates) {
        if (update.phase == BookDownloadPhase::failed) {
            QCOMPARE(update.error.value_or(QString()), cant);
            failed += 1;
        }
    }
    QCOMPARE(failed, 4);
    // No folder may be created for the dotted user id.
    QVERIFY(!QDir(m_support->path() + "/books/u.1").exists());

    // No download address: one failed update and no job.
    m_updates.clear();
    // A blank address fails at once with exactly one update, and no job is left behind.
    service->start("9", {}, "   ", "u1");
    QVERIFY(waitUntil([&] { return !m_updates.isEmpty(); }));
    QTest::qWait(20);
    QCOMPARE(m_updates.size(), 1);
    QCOMPARE(m_updates.first().error.value_or(QString()),
             QStringLiteral("This book has no offline version to download."));
    QVERIFY(service->activeDownloadsFor("u1").isEmpty());

    // Removing with a climbing id never touches the folders above.
    const QString books = BookInstallStore::booksFolder("u1");
    // A marker file in the user's books folder. No removal below may delete it.
    QFile marker(books + "/keep.txt");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    for (const QString& id :
         {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"), QStringLiteral("1\n"),
          QString(), QStringLiteral("b\u00e9"), QStringLiteral("a b")}) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(service->removeDownload("u1", id)));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(service->removeDownload(id, "1")));
        QVERIFY(!runTask(service->isDownloaded("u1", id)));
    }
    QVERIFY(QFile::exists(books + "/keep.txt"));
}

void TestBookAssetDownloadService::oneJobPerBookAndPerUser() {
    // Delays each response by 300 ms, so the first job is still running when the duplicate starts
    // arrive.
    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip", {{"type", "delay"}, {"ms", 300}}));
    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    service->start("1", {}, packageUrl(), "u1");
    service->start("1", {}, packageUrl(), "u2");
    // The second start for u1 joins the existing job, and u2 gets a job of its own.
    QCOMPARE(service->activeDownloadsFor("u1").size(), 1);
    QCOMPARE(service->activeDownloadsFor("u2").size(), 1);
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed, "u1"));
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed, "u2"));
    int starts = 0;
    for (const auto& update : m_updates) {
        // A start update is recognised as running, with progress 0 and totalBytes 0. Exactly one
        // such update for u1 shows that the duplicate start emitted nothing new.
        if (update.userId == "u1" && update.progress == 0.0 && update.totalBytes == 0 &&
            update.phase == BookDownloadPhase::running) {
            starts += 1;
        }
    }
    QCOMPARE(starts, 1);
    QVERIFY(runTask(service->isDownloaded("u2", "1")));

    // Removing u2's copy deletes its folder and manifest and leaves u1's copy installed.
    runTask(service->removeDownload("u2", "1"));
    QVERIFY(!runTask(service->isDownloaded("u2", "1")));
    QVERIFY(!QFile::exists(BookInstallStore::bookFolder("u2", "1")));
    QVERIFY(!m_storage->getString(BookInstallStore::manifestKey("u2", "1")));
    QVERIFY(runTask(service->isDownloaded("u1", "1")));
}

// Updates reach listeners after the job map has been updated, so restarting from a failed
// update starts a job that stays.
void TestBookAssetDownloadService::listenerMayRestartAFailedBook() {
    QVERIFY(
        m_server->setFault("GET", "/files/packages/1.zip",
                           {{"type", "respond"}, {"status", 404}, {"body", "{}"}, {"times", 1}}));
    auto service = makeService();
    bool restarted = false;
    // Connected after makeService's own connection. Qt calls slots in the order they were
    // connected, so m_updates already holds the failed update when this lambda runs.
    connect(service.get(), &BookAssetDownloadService::updated, this,
            [&](const BookDownloadUpdate& update) {
                if (update.phase == BookDownloadPhase::failed && !restarted) {
                    restarted = true;
                    service->start("1", {}, packageUrl(), "u1");
                    // Inside the handler, the job is already registered again. This only holds if
                    // the failed job left the job map before the update was emitted.
                    QVERIFY(service->isDownloading("u1", "1"));
                }
            });
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitUntil([&] { return restarted; }));
    QVERIFY(service->isDownloading("u1", "1"));
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
}

void TestBookAssetDownloadService::manifestDecidesWhatIsInstalled() {
    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    BookInstallStore store(m_storage);
    const QString folder = BookInstallStore::bookFolder("u1", "1");
    const auto manifest = *store.readManifest("u1", "1");
    QVERIFY(manifest.files.size() > 1);

    // A listed file deleted by hand.
    const QString removed = manifest.files.last();
    // The file is renamed rather than deleted so that it can be restored. The book reads as not
    // installed, yet localIndexPath still returns the manifest's start page.
    QFile::rename(folder + "/" + removed, folder + "/moved");
    QVERIFY(!runTask(service->isDownloaded("u1", "1")));
    QCOMPARE(runTask(service->localIndexPath("u1", "1")),
             folder + "/" + manifest.indexRelativePath);
    QFile::rename(folder + "/moved", folder + "/" + removed);
    QVERIFY(runTask(service->isDownloaded("u1", "1")));

    // Older format versions count as not installed.
    BookDownloadManifest older = manifest;
    // A version-2 manifest with a different start page: the book is not installed, and
    // localIndexPath falls back to index.html instead of the old manifest's path.
    older.version = 2;
    older.indexRelativePath = "p2.html";
    store.writeManifest("u1", "1", older);
    QVERIFY(!runTask(service->isDownloaded("u1", "1")));
    QCOMPARE(runTask(service->localIndexPath("u1", "1")), folder + "/index.html");

    // A missing start page key reads as index.html; a wrongly typed field makes it unreadable.
    Json json = Json::parse(BookInstallStore::manifestText(manifest).toStdString());
    json.erase("indexRelativePath");
    QCOMPARE(
        BookInstallStore::parseManifest(QString::fromStdString(json.dump()))->indexRelativePath,
        QStringLiteral("index.html"));
    // A string where a number is expected makes the whole manifest unreadable.
    json["totalBytes"] = "12";
    QVERIFY(!BookInstallStore::parseManifest(QString::fromStdString(json.dump())));
    QVERIFY(!BookInstallStore::parseManifest("not json"));
    QVERIFY(!BookInstallStore::parsePartial("[1]"));
    // An unparseable updatedAt reads as midnight on 1 January 1970, local time.
    QCOMPARE(BookInstallStore::parsePartial(R"({"updatedAt":"x","etag":null})")->updatedAt,
             QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
}

// Closing the program destroys the service with its transfers running: each keeps its bytes
// and record, and a service started afterwards over the same folders finishes every one.
void TestBookAssetDownloadService::closingKeepsEveryPartialForTheNextStart() {
    QByteArray etag1;
    const QByteArray package1 = fetchPackage("1", &etag1);
    const QByteArray package2 = fetchPackage("2");
    // Three books, stalled at different sizes. Book 5 is later left out of the resume list.
    const QList<QPair<QString, qint64>> books{{"1", 2000}, {"2", 3000}, {"5", 1500}};
    for (const auto& [bookId, bytes] : books) {
        QVERIFY(m_server->setFault("GET", "/files/packages/" + bookId + ".zip",
                                   {{"type", "stall_after"}, {"bytes", bytes}, {"times", 1}}));
    }
    auto service = makeService();
    for (const auto& [bookId, bytes] : books) {
        service->start(bookId, QStringLiteral("v1"), packageUrl(bookId), "u1");
    }
    QVERIFY(waitUntil([&] {
        for (const auto& [bookId, bytes] : books) {
            if (QFileInfo(BookInstallStore::partialPackagePath("u1", bookId)).size() != bytes) {
                return false;
            }
        }
        return true;
    }));
    m_updates.clear();
    // Destroys the service while all three transfers are stalled.
    service.reset();
    QTest::qWait(50); // anything a woken transfer might still do happens now
    // Nothing may be emitted during or after the destruction.
    QVERIFY(m_updates.isEmpty());
    BookInstallStore store(m_storage);
    for (const auto& [bookId, bytes] : books) {
        QCOMPARE(QFileInfo(BookInstallStore::partialPackagePath("u1", bookId)).size(), bytes);
        QVERIFY(store.hasPartial("u1", bookId));
    }
    // The saved record keeps the validator the server sent with the first response.
    QCOMPARE(store.readPartial("u1", "1")->etag, std::optional<QString>(QString::fromUtf8(etag1)));

    g_log.clear();
    auto restarted = makeService();
    // The new service shares the storage and support folder, so it resumes from the bytes the
    // destroyed one kept.
    runTask(restarted->resumeInterrupted(
        "u1", {{"1", QStringLiteral("v1"), packageUrl("1")}, {"2", {}, packageUrl("2")}}));
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY(waitForPhase("2", BookDownloadPhase::completed));
    QVERIFY2(logContains("(had 2000 bytes locally)"), qPrintable(g_log.join('\n')));
    QVERIFY(logContains("(had 3000 bytes locally)"));
    verifyInstalledMatches(*restarted, "1", package1);
    verifyInstalledMatches(*restarted, "2", package2);
    QVERIFY(store.hasPartial("u1", "5")); // not listed this time: still waiting on disk
}

void TestBookAssetDownloadService::finishedPackageThatDoesNotUnpackIsClearedForRetry_data() {
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("report");
    // Served wrongly once only, so the retry below is served properly. The last column says
    // whether an ".error.txt" report is expected.
    QTest::newRow("web page") << QJsonObject{{"type", "html"}, {"times", 1}}
                              << "The server returned a web page instead of the book file. Sign "
                                 "in again, then retry the download."
                              << false;
    QTest::newRow("archive that does not open")
        << QJsonObject{{"type", "respond"},
                       {"status", 200},
                       {"body", QStringLiteral("PK\x03\x04 not really an archive")},
                       {"content_type", "application/zip"},
                       {"times", 1}}
        << "The downloaded book package is incomplete or corrupted." << true;
}

void TestBookAssetDownloadService::finishedPackageThatDoesNotUnpackIsClearedForRetry() {
    QFETCH(QJsonObject, fault);
    QFETCH(QString, message);
    QFETCH(bool, report);
    const QByteArray package = fetchPackage("1");
    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip", fault));
    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::failed));
    QCOMPARE(updatesOf("1").last().error.value_or(QString()), message);
    const QString partial = BookInstallStore::partialPackagePath("u1", "1");
    // In both rows, the finished file and its record are removed, so the retry starts from byte 0.
    QVERIFY(!QFile::exists(partial));
    QVERIFY(!m_storage->getString(BookInstallStore::partialKey("u1", "1")));
    QCOMPARE(QFile::exists(partial + ".error.txt"), report);

    // Served properly now: the retry asks for the whole file and installs it.
    m_updates.clear();
    g_log.clear();
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY(logContains("(had 0 bytes locally)"));
    verifyInstalledMatches(*service, "1", package);
}

void TestBookAssetDownloadService::rangeStartingElsewhereIsNeverAppended() {
    QByteArray etag;
    const QByteArray package = fetchPackage("1", &etag);
    QVERIFY(writePartialPackage("1", package.left(1000)));
    writePartialRecord("1", package.size(), QString::fromUtf8(etag));
    // The range begins at 600 while 1000 bytes are saved. Appending it would corrupt the file, so
    // the service is expected to discard the file and fetch the whole package again.
    const QString range = QStringLiteral("bytes 600-999/%1").arg(package.size());
    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip",
                               {{"type", "respond"},
                                {"status", 206},
                                {"body", QString::fromLatin1(QByteArray(400, 'x'))},
                                {"content_type", "application/zip"},
                                {"headers", QJsonObject{{"Content-Range", range}}},
                                {"times", 1}}));
    auto service = makeService();
    service->start("1", {}, packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QVERIFY2(logContains("range starts at byte 600, not 1000"), qPrintable(g_log.join('\n')));
    QVERIFY(logContains("(had 0 bytes locally)"));
    verifyInstalledMatches(*service, "1", package);
}

// Cancelled while the new copy replaces the installed one, and started again at once: the old
// job writes no manifest for its version and leaves the new job's files alone.
void TestBookAssetDownloadService::jobCancelledDuringPromotionWritesNoManifest() {
    const QByteArray package = fetchPackage("1");
    auto service = makeService();
    service->start("1", QStringLiteral("v1"), packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    m_updates.clear();

    // A large installed copy keeps its removal, after the swap and before the manifest, busy
    // long enough for the verifying update to reach the listener first.
    const QString filler = BookInstallStore::bookFolder("u1", "1") + "/filler";
    // 3000 empty files in a subfolder of the installed copy.
    QVERIFY(QDir().mkpath(filler));
    for (int i = 0; i < 3000; ++i) {
        QFile file(filler + "/" + QString::number(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    bool replaced = false;
    connect(service.get(), &BookAssetDownloadService::updated, this,
            [&](const BookDownloadUpdate& update) {
                // On the first verifying update of the v2 job: cancel it without waiting, make
                // every later request stall at 700 bytes, and start v3.
                if (update.stage == BookDownloadStage::verifying && !replaced) {
                    replaced = true;
                    // The returned task is kept but never awaited, so the cancel goes on while
                    // this handler returns.
                    auto cancelling = service->cancel("u1", "1");
                    Q_UNUSED(cancelling);
                    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip",
                                               {{"type", "stall_after"}, {"bytes", 700}}));
                    service->start("1", QStringLiteral("v3"), packageUrl(), "u1");
                }
            });
    service->start("1", QStringLiteral("v2"), packageUrl(), "u1");
    QVERIFY(waitUntil([&] {
        // Waits until the copy moved aside as ".old-1" is gone and the v3 job's partial file has
        // reached 700 bytes.
        return replaced && !QFile::exists(BookInstallStore::booksFolder("u1") + "/.old-1") &&
               QFileInfo(BookInstallStore::partialPackagePath("u1", "1")).size() == 700;
    }));
    QTest::qWait(100);
    // Still v1: the cancelled v2 job wrote no manifest, and no completed update was emitted.
    QCOMPARE(runTask(service->downloadedBookVersion("u1", "1")), std::optional<QString>("v1"));
    // The v3 job's record and bytes survived the old job's cleanup.
    QVERIFY(m_storage->getString(BookInstallStore::partialKey("u1", "1")));
    QCOMPARE(QFileInfo(BookInstallStore::partialPackagePath("u1", "1")).size(), qint64(700));
    QVERIFY(service->isDownloading("u1", "1"));
    for (const auto& update : updatesOf("1")) {
        QVERIFY(update.phase != BookDownloadPhase::completed);
    }

    // An empty fault clears the stall, so a resumed transfer can finish.
    QVERIFY(m_server->setFault("GET", "/files/packages/1.zip", {}));
    service->pauseAll();
    QVERIFY(waitForPhase("1", BookDownloadPhase::paused));
    // Starting v3 again after the pause resumes from the saved bytes and installs v3.
    service->start("1", QStringLiteral("v3"), packageUrl(), "u1");
    QVERIFY(waitForPhase("1", BookDownloadPhase::completed));
    QCOMPARE(runTask(service->downloadedBookVersion("u1", "1")), std::optional<QString>("v3"));
    verifyInstalledMatches(*service, "1", package);
}

QTEST_GUILESS_MAIN(TestBookAssetDownloadService)
#include "tst_book_asset_download_service.moc"
