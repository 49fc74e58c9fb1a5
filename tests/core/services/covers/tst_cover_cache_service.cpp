/*
 * Checks how the cover cache names, downloads and keeps cover images, against a local fixture
 * server whose faults each test sets. One server runs for the whole suite and is reset before each
 * test. Each test also gets a fresh temporary folder installed as the application support folder,
 * so cache files never carry over between tests. Most tests drive ensureCached through runTask and
 * judge both the optional path it returns and what is on disk. The size-limit test instead waits
 * on the event loop for the task's result.
 */
#include "core/network/http_client.h"
#include "core/services/covers/cover_cache_service.h"
#include "core/utils/app_paths.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestCoverCacheService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void namesTheCacheFile_data();
    void namesTheCacheFile();
    void fetchesOnceThenServesFromDisk();
    void failedFetchLeavesNoFile();
    void secondCallerWhileFetchingGetsNothing();
    void onlyDecodableImagesAreCached_data();
    void onlyDecodableImagesAreCached();
    void readingStopsAtTheSizeLimit();

private:
    // Builds a cover address on the shared server; for example id "2" gives
    // <base>/files/covers/2.png, which is the path the faults below match.
    QString coverUrl(const QString& bookId) const {
        return m_server->baseUrl().toString() + "/files/covers/" + bookId + ".png";
    }
    std::unique_ptr<PlatformServerFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_support;
};

void TestCoverCacheService::initTestCase() {
    m_server = std::make_unique<PlatformServerFixture>();
    QVERIFY(m_server->isRunning());
}

void TestCoverCacheService::init() {
    QVERIFY(m_server->reset());
    // Replacing the pointer deletes the previous test's folder, and the override sends the
    // service's paths into the new one.
    m_support = std::make_unique<QTemporaryDir>();
    AppPaths::setApplicationSupportDirOverride(m_support->path());
}

void TestCoverCacheService::cleanup() {
    // The override is cleared after each test so that nothing resolves paths into a folder the
    // next init deletes.
    AppPaths::setApplicationSupportDirOverride({});
}

// The expected file is covers/<user>/<book id>-<hash>.<extension>. The extension is taken from the
// last path segment. A query string is ignored, and a six-letter suffix, a missing extension or a
// dot that appears only in a folder name all fall back to .img. The user segment loses its dots
// and slashes, so "../a.b" becomes "ab".
void TestCoverCacheService::namesTheCacheFile_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("relative"); // <hash> stands for the address's hash

    QTest::newRow("jpeg") << "u1"
                          << "https://x.test/c/1.jpeg"
                          << "covers/u1/b1-<hash>.jpeg";
    QTest::newRow("query not part of the path") << "u1"
                                                << "https://x.test/c/1.webp?size=2"
                                                << "covers/u1/b1-<hash>.webp";
    QTest::newRow("no extension") << "u1"
                                  << "https://x.test/c/1"
                                  << "covers/u1/b1-<hash>.img";
    QTest::newRow("six letters") << "u1"
                                 << "https://x.test/c/1.abcdef"
                                 << "covers/u1/b1-<hash>.img";
    QTest::newRow("dot in a folder only") << "u1"
                                          << "https://x.test/c.d/1"
                                          << "covers/u1/b1-<hash>.img";
    QTest::newRow("user with a dot and slash") << "../a.b"
                                               << "https://x.test/1.png"
                                               << "covers/ab/b1-<hash>.png";
}

void TestCoverCacheService::namesTheCacheFile() {
    QFETCH(QString, user);
    QFETCH(QString, url);
    QFETCH(QString, relative);
    // The hash is the first 12 hex digits of the SHA-1 of the whole address, query included.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(url.toLatin1(), QCryptographicHash::Sha1).toHex().left(12));
    QCOMPARE(CoverCacheService::cacheFileFor(user, "b1", url),
             m_support->path() + "/" + relative.replace("<hash>", hash));
}

void TestCoverCacheService::fetchesOnceThenServesFromDisk() {
    CoverCacheService service(HttpClients::raw());
    // The first call downloads the cover. Its path must match cacheFileFor, the file must hold PNG
    // bytes, and no .tmp sibling may be left behind.
    const auto path = runTask(service.ensureCached("u1", "1", coverUrl("1")));
    QVERIFY(path.has_value());
    QCOMPARE(*path, CoverCacheService::cacheFileFor("u1", "1", coverUrl("1")));
    QFile file(*path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("\x89PNG"));
    QVERIFY(!QFile::exists(*path + ".tmp"));

    // The server now refuses every cover: the cached copy is served without asking it.
    QVERIFY(m_server->setFault("GET", "/files/covers/*",
                               {{"type", "respond"}, {"status", 500}, {"body", "{}"}}));
    // The same path comes back despite the 500 fault, which shows this call read the disk and did
    // not fetch.
    QCOMPARE(runTask(service.ensureCached("u1", "1", coverUrl("1"))), path);
}

void TestCoverCacheService::failedFetchLeavesNoFile() {
    CoverCacheService service(HttpClients::raw());
    QVERIFY(m_server->setFault("GET", "/files/covers/2.png",
                               {{"type", "respond"}, {"status", 404}, {"body", "{}"}}));
    // A 404 yields no path, and the user's cover folder is either never created or left empty.
    QVERIFY(!runTask(service.ensureCached("u1", "2", coverUrl("2"))));
    QVERIFY(!QDir(m_support->path() + "/covers/u1").exists() ||
            QDir(m_support->path() + "/covers/u1").isEmpty());
    // Nothing stays in flight after a failure.
    QVERIFY(m_server->setFault("GET", "/files/covers/2.png", {}));
    // The retry only succeeds if the failed fetch is no longer counted as in flight.
    QVERIFY(runTask(service.ensureCached("u1", "2", coverUrl("2"))));
}

void TestCoverCacheService::secondCallerWhileFetchingGetsNothing() {
    CoverCacheService service(HttpClients::raw());
    // The delay keeps the first fetch open while a second call for the same cover is made. That
    // second call gets no path instead of waiting or fetching twice, and the first still ends with
    // a file.
    QVERIFY(m_server->setFault("GET", "/files/covers/1.png", {{"type", "delay"}, {"ms", 200}}));
    auto first = service.ensureCached("u1", "1", coverUrl("1"));
    QVERIFY(!runTask(service.ensureCached("u1", "1", coverUrl("1"))));
    QVERIFY(runTask(std::move(first)).has_value());
}

void TestCoverCacheService::onlyDecodableImagesAreCached_data() {
    QTest::addColumn<QJsonObject>("fault");
    QTest::newRow("sign-in page answered with 200") << QJsonObject{{"type", "html"}};
    QTest::newRow("text served as an image") << QJsonObject{{"type", "respond"},
                                                            {"status", 200},
                                                            {"body", "not an image at all"},
                                                            {"content_type", "image/png"}};
}

void TestCoverCacheService::onlyDecodableImagesAreCached() {
    QFETCH(QJsonObject, fault);
    CoverCacheService service(HttpClients::raw());
    QVERIFY(m_server->setFault("GET", "/files/covers/1.png", fault));
    // Neither an HTML page answered with 200 nor text labelled image/png is cached, because only
    // bytes that decode as an image are kept.
    QVERIFY(!runTask(service.ensureCached("u1", "1", coverUrl("1"))));
    QVERIFY(!QFile::exists(CoverCacheService::cacheFileFor("u1", "1", coverUrl("1"))));
    // The real cover is taken once it is served.
    QVERIFY(m_server->setFault("GET", "/files/covers/1.png", {}));
    QVERIFY(runTask(service.ensureCached("u1", "1", coverUrl("1"))));
}

// An answer larger than any cover is cut off at the limit, not read to its end: this one
// would otherwise wait for the rest of a body that never comes.
void TestCoverCacheService::readingStopsAtTheSizeLimit() {
    // A separate server is set up to send 4096 bytes past maxBytes and then stall.
    PlatformServerFixture big({"--big-package-mb", "7"});
    QVERIFY(big.isRunning());
    const QString url = big.baseUrl().toString() + "/files/packages/8.zip";
    QVERIFY(big.setFault("GET", "/files/packages/8.zip",
                         {{"type", "stall_after"}, {"bytes", CoverCacheService::maxBytes + 4096}}));
    CoverCacheService service(HttpClients::raw(std::make_shared<ManualTimerFactory>()));
    // The outer optional records that the task finished and the inner one holds its path; the
    // shared pointer keeps both alive for the lambda.
    auto result = std::make_shared<std::optional<std::optional<QString>>>();
    QCoro::connect(service.ensureCached("u1", "8", url), this,
                   [result](const std::optional<QString>& path) { *result = path; });
    // This spins the event loop for up to 15 s until the callback has run.
    QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 15000);
    QVERIFY(!result->value().has_value());
    QVERIFY(!QFile::exists(CoverCacheService::cacheFileFor("u1", "8", url)));
}

QTEST_GUILESS_MAIN(TestCoverCacheService)
#include "tst_cover_cache_service.moc"
