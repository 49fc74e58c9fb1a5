/*
 * Checks the locations repository against a local platform server, with a CountingApiConsumer
 * between the datasource and the server's API client that records each requested path in order.
 * The server starts once for the whole class, while init resets its faults and builds a fresh
 * consumer, datasource and repository, so no cached list or path count carries over from one test
 * to the next. A test sets a fault on one path to change the answer's layout, status, in-band
 * result or timing, then compares the repository's lists or failures with how many requests
 * reached each path.
 */
#include "features/auth/data/datasources/locations_remote_datasource.h"
#include "features/auth/data/repositories/locations_repository_impl.h"

#include "counting_api_consumer.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <QTest>

namespace {
// Copies each entry's label in list order, so a whole result can be checked with one QCOMPARE.
QStringList labelsOf(const QList<LocationEntity>& list) {
    QStringList labels;
    for (const LocationEntity& entry : list) {
        labels.append(entry.label);
    }
    return labels;
}
QList<qint64> schoolIds(const QList<SchoolEntity>& list) {
    QList<qint64> ids;
    for (const SchoolEntity& school : list) {
        ids.append(school.id);
    }
    return ids;
}
} // namespace

// The location lists from the local platform server: every answer layout, caching of successful
// lists only, and one request for callers that ask at the same time.
class TestLocationsRepository : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PlatformServerFixture> m_server;
    std::shared_ptr<CountingApiConsumer> m_api;
    // Replaced in init, so each test starts with an empty cache and no request in flight.
    std::shared_ptr<LocationsRepositoryImpl> m_repository;

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }
    void init() {
        // Clears faults left by the previous test, including ones whose "times" count was not used
        // up.
        QVERIFY(m_server->reset());
        m_api = std::make_shared<CountingApiConsumer>(m_server->apiClient());
        m_repository = std::make_shared<LocationsRepositoryImpl>(
            std::make_shared<LocationsRemoteDatasource>(m_api));
    }

    // Rows name a "shape" variant for the cities answer; the empty variant sets no fault and keeps
    // the server's default envelope.
    void everyAnswerLayoutGivesTheSameCities_data() {
        QTest::addColumn<QString>("variant");
        QTest::newRow("envelope") << "";
        QTest::newRow("bare list") << "bare";
        QTest::newRow("data.cities") << "wrapped";
        QTest::newRow("ids as text") << "text_ids";
        QTest::newRow("plain names") << "plain_names";
    }
    void everyAnswerLayoutGivesTheSameCities() {
        QFETCH(QString, variant);
        if (!variant.isEmpty()) {
            QVERIFY(m_server->setFault("GET", "/api/countries/1/cities",
                                       QJsonObject{{"type", "shape"}, {"variant", variant}}));
        }
        const auto result = runTask(m_repository->getCities(1));
        QVERIFY(result.isSuccess());
        QCOMPARE(labelsOf(result.data()),
                 (QStringList{QStringLiteral("Cairo"), QStringLiteral("Giza"),
                              QStringLiteral("Alexandria")}));
        QCOMPARE(result.data().first().id, qint64(1));
        // The plain_names layout carries only the label, so the Arabic name is expected to hold
        // that same label; every other layout carries a separate Arabic name.
        const QString arabic = variant == QLatin1String("plain_names") ? QStringLiteral("Cairo")
                                                                       : QStringLiteral("القاهرة");
        QCOMPARE(result.data().first().name.ar, arabic);
    }

    void successfulListsAreAskedForOnce() {
        QVERIFY(runTask(m_repository->getCountries()).isSuccess());
        QVERIFY(runTask(m_repository->getCountries()).isSuccess());
        QVERIFY(runTask(m_repository->getCities(2)).isSuccess());
        QVERIFY(runTask(m_repository->getCities(2)).isSuccess());
        const auto zones = runTask(m_repository->getZones(2));
        QCOMPARE(labelsOf(zones.data()),
                 (QStringList{QStringLiteral("Dokki"), QStringLiteral("6th of October")}));
        QVERIFY(runTask(m_repository->getZones(2)).isSuccess());
        // m_api->paths records every request in order, so three entries for six calls show that
        // the repeat of each pair came from the cache; zones come from the regions path of the
        // city id.
        QCOMPARE(m_api->paths, (QStringList{QStringLiteral("/api/countries"),
                                            QStringLiteral("/api/countries/2/cities"),
                                            QStringLiteral("/api/cities/2/regions")}));
        // Another parent is another list.
        QVERIFY(runTask(m_repository->getCities(3)).isSuccess());
        QCOMPARE(m_api->count(QStringLiteral("/api/countries/3/cities")), 1);
    }

    void aFailedListIsAskedForAgain() {
        // "times" 1 limits the 500 answer to the first request; the next one gets the normal list
        // of three cities.
        QVERIFY(m_server->setFault("GET", "/api/countries/1/cities",
                                   QJsonObject{{"type", "respond"},
                                               {"status", 500},
                                               {"body", "{\"message\": \"down\"}"},
                                               {"times", 1}}));
        const auto failed = runTask(m_repository->getCities(1));
        QVERIFY(failed.isFailure());
        QCOMPARE(failed.failure().kind(), FailureKind::server);

        const auto retried = runTask(m_repository->getCities(1));
        QVERIFY(retried.isSuccess());
        QCOMPARE(retried.data().size(), 3);
        // Two requests show the failed list was not cached, so the retry went back to the server.
        QCOMPARE(m_api->count(QStringLiteral("/api/countries/1/cities")), 2);
    }

    void inBandRefusalIsABadRequest() {
        // A status_false fault answers at the HTTP level with success but carries status false and
        // a message; the repository turns it into a badRequest failure and keeps that message.
        QVERIFY(m_server->setFault(
            "GET", "/api/countries",
            QJsonObject{{"type", "status_false"}, {"message", "Countries are paused"}}));
        const auto result = runTask(m_repository->getCountries());
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::badRequest);
        QCOMPARE(result.failure().message(), QStringLiteral("Countries are paused"));
    }

    // All schools come from one request to schoolsPath and are filtered by region id on the
    // client: region 1 gives ids 1 and 2, region 2 gives 3, the unknown region 99 an empty list
    // rather than a failure, and getAllSchools all 8.
    void schoolsComeFromOneRequestFilteredByRegion() {
        const auto nasrCity = runTask(m_repository->getSchools(1));
        const auto maadi = runTask(m_repository->getSchools(2));
        QCOMPARE(schoolIds(nasrCity.data()), (QList<qint64>{1, 2}));
        QCOMPARE(schoolIds(maadi.data()), (QList<qint64>{3}));
        QCOMPARE(runTask(m_repository->getSchools(99)).data().size(), 0);
        QCOMPARE(runTask(m_repository->getAllSchools()).data().size(), 8);
        QCOMPARE(m_api->count(LocationsRemoteDatasource::schoolsPath), 1);
    }

    // Two callers while the list is still on its way: one request, the same list for both.
    void simultaneousCallersShareOneRequest() {
        // The 300 ms delay keeps the first schools request in flight while the second call is
        // made.
        QVERIFY(
            m_server->setFault("GET", "/api/schools", QJsonObject{{"type", "delay"}, {"ms", 300}}));
        std::optional<ApiResult<QList<SchoolEntity>>> first;
        std::optional<ApiResult<QList<SchoolEntity>>> second;
        // Awaits one repository task and stores its result in the given optional, so the test can
        // poll both optionals instead of awaiting.
        auto wait = [](QCoro::Task<ApiResult<QList<SchoolEntity>>> task,
                       std::optional<ApiResult<QList<SchoolEntity>>>& into) -> QCoro::Task<> {
            into.emplace(co_await std::move(task));
        };
        auto a = wait(m_repository->getSchools(1), first);
        auto b = wait(m_repository->getSchools(3), second);
        // Keeps the event loop running so the delayed reply can arrive, giving up after ten
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(first && second, 10000);
        QCOMPARE(schoolIds(first->data()), (QList<qint64>{1, 2}));
        // Each caller gets its own filter of the one shared list: region 3 gives id 4.
        QCOMPARE(schoolIds(second->data()), (QList<qint64>{4}));
        QCOMPARE(m_api->count(LocationsRemoteDatasource::schoolsPath), 1);
    }

    // The second call starts before the first request can have been answered.
    void simultaneousCallersShareAFailureAndNothingIsKept() {
        QVERIFY(m_server->setFault(
            "GET", "/api/schools",
            QJsonObject{{"type", "respond"}, {"status", 503}, {"body", "{}"}, {"times", 1}}));
        std::optional<ApiResult<QList<SchoolEntity>>> first;
        std::optional<ApiResult<QList<SchoolEntity>>> second;
        auto wait = [](QCoro::Task<ApiResult<QList<SchoolEntity>>> task,
                       std::optional<ApiResult<QList<SchoolEntity>>>& into) -> QCoro::Task<> {
            into.emplace(co_await std::move(task));
        };
        auto a = wait(m_repository->getSchools(1), first);
        auto b = wait(m_repository->getAllSchools(), second);
        QTRY_VERIFY_WITH_TIMEOUT(first && second, 10000);
        QVERIFY(first->isFailure());
        QVERIFY(second->isFailure());
        QCOMPARE(m_api->count(LocationsRemoteDatasource::schoolsPath), 1);

        // Nothing of the failure was kept, so the next call asks again and now receives the list.
        QCOMPARE(schoolIds(runTask(m_repository->getSchools(1)).data()), (QList<qint64>{1, 2}));
        QCOMPARE(m_api->count(LocationsRemoteDatasource::schoolsPath), 2);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, whose event loop the network replies and QTRY
// macros need.
QTEST_GUILESS_MAIN(TestLocationsRepository)
#include "tst_locations_repository.moc"
