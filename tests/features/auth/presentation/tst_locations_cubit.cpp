/*
 * Tests the locations cubit against a repository whose requests stay open until the test answers
 * them, so answers can arrive in any order, not just the order the requests were made. Each
 * repository call records its key in asked and parks a Pending entry in a queue. The coroutine
 * then polls that entry every millisecond until answer, fail or answerSchools fills it. The tests
 * check each level's status and items, that answers overtaken by a newer load or a clear are
 * dropped, that init loads the levels one after another and stops when the user changes one, and
 * that nothing is published after close or destruction.
 */
#include "features/auth/domain/usecases/locations_usecases.h"
#include "features/auth/presentation/cubit/locations_cubit.h"

#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <deque>

namespace {

// A list request the test answers when it chooses, in any order.
template <class T> struct Pending {
    // Built by the overrides as "countries", "cities:<id>", "zones:<id>", "schools:<id>" or
    // "schools", so loads for different ids stay apart.
    QString key;
    // Empty while the request is open. Filling it lets the waiting coroutine return this value.
    std::optional<ApiResult<QList<T>>> answer;
};

// The repository's lists come only when the test releases them.
class ControlledLocationsRepository : public LocationsRepository {
public:
    QCoro::Task<ApiResult<QList<LocationEntity>>> getCountries() override {
        return hold(m_locations, QStringLiteral("countries"));
    }
    QCoro::Task<ApiResult<QList<LocationEntity>>> getCities(qint64 countryId) override {
        return hold(m_locations, QStringLiteral("cities:%1").arg(countryId));
    }
    QCoro::Task<ApiResult<QList<LocationEntity>>> getZones(qint64 cityId) override {
        return hold(m_locations, QStringLiteral("zones:%1").arg(cityId));
    }
    QCoro::Task<ApiResult<QList<SchoolEntity>>> getSchools(qint64 zoneId) override {
        return hold(m_schools, QStringLiteral("schools:%1").arg(zoneId));
    }
    QCoro::Task<ApiResult<QList<SchoolEntity>>> getAllSchools() override {
        return hold(m_schools, QStringLiteral("schools"));
    }

    // Keys of the requests asked for, in order.
    QStringList asked;

    // Answers the first open location request with this key. find stops the whole run with qFatal
    // if there is none.
    void answer(const QString& key, const QList<LocationEntity>& list) {
        find(m_locations, key)->answer = ApiResult<QList<LocationEntity>>::success(list);
    }
    // Answers with a server failure that has status 500 and the given message. The cubit is
    // expected to show that message as the level's error text.
    void fail(const QString& key, const QString& message) {
        find(m_locations, key)->answer =
            ApiResult<QList<LocationEntity>>::failure(Failure(message, FailureKind::server, 500));
    }
    // Schools have their own queue, so a schools key is never matched against the location
    // requests.
    void answerSchools(const QString& key, const QList<SchoolEntity>& list) {
        find(m_schools, key)->answer = ApiResult<QList<SchoolEntity>>::success(list);
    }

private:
    // Records the key, then queues a shared Pending. The queue and the suspended coroutine both
    // hold a pointer to it, so the entry lives until both let go. Answered entries stay in the
    // queue, but find skips them.
    template <class T>
    QCoro::Task<ApiResult<QList<T>>> hold(std::deque<std::shared_ptr<Pending<T>>>& queue,
                                          QString key) {
        asked.append(key);
        auto pending = std::make_shared<Pending<T>>(Pending<T>{key, std::nullopt});
        queue.push_back(pending);
        // Polling lets the test answer from its own code without any signal. The coroutine resumes
        // only when the event loop runs, as it does inside QTRY_* and qWait.
        while (!pending->answer) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        co_return *pending->answer;
    }
    template <class T>
    static std::shared_ptr<Pending<T>> find(std::deque<std::shared_ptr<Pending<T>>>& queue,
                                            const QString& key) {
        // Scans from the front. When two requests with the same key are open, the one asked first
        // is answered first; aNewerCountriesLoadWins depends on this.
        for (auto& pending : queue) {
            if (pending->key == key && !pending->answer) {
                return pending;
            }
        }
        // qFatal does not return, so no return value is needed after it.
        qFatal("no open request %s", qPrintable(key));
    }

    std::deque<std::shared_ptr<Pending<LocationEntity>>> m_locations;
    std::deque<std::shared_ptr<Pending<SchoolEntity>>> m_schools;
};

// The label fills the name and both entries of the third member. Two places compare equal only
// when their id and label are the same.
LocationEntity place(qint64 id, const char* label) {
    return {id, QString::fromUtf8(label), {QString::fromUtf8(label), QString::fromUtf8(label)}};
}
// The zone id is kept, and the third member holds the label and an empty string.
SchoolEntity school(qint64 id, const char* label, qint64 zoneId) {
    return {id, QString::fromUtf8(label), zoneId, {QString::fromUtf8(label), QString()}};
}

} // namespace

// The cascade's state holder: each level from its answer, and answers that a newer choice has
// overtaken dropped.
class TestLocationsCubit : public QObject {
    Q_OBJECT
private:
    // Shared because each of the four use cases also holds it.
    std::shared_ptr<ControlledLocationsRepository> m_repository;
    std::unique_ptr<LocationsCubit> m_cubit;

    // Lets the waiting requests see their answers.
    static void settle() { QTest::qWait(20); }

private Q_SLOTS:
    // A new repository and cubit for every test, so open requests and state never carry over
    // between tests.
    void init() {
        m_repository = std::make_shared<ControlledLocationsRepository>();
        m_cubit =
            std::make_unique<LocationsCubit>(std::make_shared<GetCountriesUseCase>(m_repository),
                                             std::make_shared<GetCitiesUseCase>(m_repository),
                                             std::make_shared<GetZonesUseCase>(m_repository),
                                             std::make_shared<GetSchoolsUseCase>(m_repository));
    }

    // Loading shows at once, before any answer. Each level then takes its status from its own
    // answer: items give Success, an empty list gives Empty, and a failure gives Error with its
    // message and no items.
    void levelsFollowTheirAnswers() {
        auto countries = m_cubit->loadCountries();
        QCOMPARE(m_cubit->state().countries.status, LocationsStatus::Loading);
        m_repository->answer("countries", {place(1, "Egypt")});
        QTRY_COMPARE(m_cubit->state().countries.status, LocationsStatus::Success);
        QCOMPARE(m_cubit->state().countries.items, QList<LocationEntity>{place(1, "Egypt")});

        auto cities = m_cubit->loadCities(1);
        m_repository->answer("cities:1", {});
        QTRY_COMPARE(m_cubit->state().cities.status, LocationsStatus::Empty);

        auto zones = m_cubit->loadZones(7);
        m_repository->fail("zones:7", "down");
        QTRY_COMPARE(m_cubit->state().zones.status, LocationsStatus::Error);
        QCOMPARE(m_cubit->state().zones.errorMessage, QStringLiteral("down"));
        QVERIFY(m_cubit->state().zones.items.isEmpty());
        // Other levels keep what they had.
        QCOMPARE(m_cubit->state().countries.status, LocationsStatus::Success);
        QCOMPARE(m_cubit->state().cities.status, LocationsStatus::Empty);
    }

    // Two loads for different countries. The later load's answer comes first; the earlier load's
    // answer, arriving after it, must not replace it.
    void choosingAnotherCountryDropsTheFirstCountrysCities() {
        auto a = m_cubit->loadCities(1);
        auto b = m_cubit->loadCities(2);
        m_repository->answer("cities:2", {place(20, "Riyadh")});
        QTRY_COMPARE(m_cubit->state().cities.status, LocationsStatus::Success);
        m_repository->answer("cities:1", {place(10, "Cairo")});
        // Gives the dropped answer time to reach the cubit, so the check below does not pass
        // merely because that answer is still waiting.
        settle();
        QCOMPARE(m_cubit->state().cities.items, QList<LocationEntity>{place(20, "Riyadh")});
    }

    // clearCities also resets zones and schools from Loading back to Initial. Their answers,
    // arriving later, are then ignored.
    void clearingAParentDropsALoadingChild() {
        auto zones = m_cubit->loadZones(3);
        auto schools = m_cubit->loadSchools(5);
        m_cubit->clearCities();
        QCOMPARE(m_cubit->state().zones.status, LocationsStatus::Initial);
        QCOMPARE(m_cubit->state().schools.status, LocationsStatus::Initial);
        m_repository->answer("zones:3", {place(3, "Dokki")});
        m_repository->answerSchools("schools:5", {school(4, "Dokki School", 5)});
        settle();
        QCOMPARE(m_cubit->state().zones.status, LocationsStatus::Initial);
        QCOMPARE(m_cubit->state().schools.status, LocationsStatus::Initial);
    }

    // Loading a level resets every level below it to Initial at once, before its own answer comes.
    void loadingAParentResetsItsChildren() {
        auto zones = m_cubit->loadZones(3);
        m_repository->answer("zones:3", {place(3, "Dokki")});
        QTRY_COMPARE(m_cubit->state().zones.status, LocationsStatus::Success);
        auto cities = m_cubit->loadCities(1);
        QCOMPARE(m_cubit->state().cities.status, LocationsStatus::Loading);
        QCOMPARE(m_cubit->state().zones.status, LocationsStatus::Initial);
        QCOMPARE(m_cubit->state().schools.status, LocationsStatus::Initial);
        m_repository->answer("cities:1", {place(1, "Cairo")});
    }

    // Both open requests share the key "countries". The first answer goes to the overtaken load,
    // so the state stays Loading until the second request is answered.
    void aNewerCountriesLoadWins() {
        auto first = m_cubit->loadCountries();
        auto retry = m_cubit->loadCountries();
        m_repository->answer("countries", {place(1, "Egypt")});
        settle();
        // The first answer belongs to an overtaken load.
        QCOMPARE(m_cubit->state().countries.status, LocationsStatus::Loading);
        m_repository->answer("countries", {place(2, "Saudi Arabia")});
        QTRY_COMPARE(m_cubit->state().countries.items,
                     QList<LocationEntity>{place(2, "Saudi Arabia")});
    }

    // init(1, 2, 3) asks for countries, then cities of 1, zones of 2 and schools of 3. Each
    // request goes out only after the level above it has answered, so asked grows by one after
    // each answer.
    void initLoadsTheChosenLevelsInOrder() {
        auto init = m_cubit->init(1, 2, 3);
        m_repository->answer("countries", {place(1, "Egypt")});
        QTRY_COMPARE(m_repository->asked.size(), 2);
        m_repository->answer("cities:1", {place(2, "Giza")});
        QTRY_COMPARE(m_repository->asked.size(), 3);
        m_repository->answer("zones:2", {place(3, "Dokki")});
        QTRY_COMPARE(m_repository->asked.size(), 4);
        m_repository->answerSchools("schools:3", {school(4, "Dokki School", 3)});
        QTRY_COMPARE(m_cubit->state().schools.status, LocationsStatus::Success);
        QCOMPARE(m_repository->asked,
                 (QStringList{"countries", "cities:1", "zones:2", "schools:3"}));
        QCOMPARE(m_cubit->state().cities.items, QList<LocationEntity>{place(2, "Giza")});
        QCOMPARE(m_cubit->state().zones.items, QList<LocationEntity>{place(3, "Dokki")});
    }

    // The user picks another country while init still waits for the countries: init's own
    // cities must not replace the new choice, and its chain stops.
    void initStopsWhenTheUserChangesALevelItHasStillToLoad() {
        // loadCities(9) starts while init still waits for the countries. Once the countries
        // arrive, init must not ask for cities of 1, so asked ends with just these two keys.
        auto init = m_cubit->init(1, 2, 3);
        auto chosen = m_cubit->loadCities(9);
        m_repository->answer("countries", {place(1, "Egypt"), place(9, "Oman")});
        m_repository->answer("cities:9", {place(90, "Muscat")});
        QTRY_COMPARE(m_cubit->state().cities.status, LocationsStatus::Success);
        settle();
        QCOMPARE(m_repository->asked, (QStringList{"countries", "cities:9"}));
        QCOMPARE(m_cubit->state().cities.items, QList<LocationEntity>{place(90, "Muscat")});
        QCOMPARE(m_cubit->state().countries.status, LocationsStatus::Success);
    }

    // Clearing the cities while init's cities:1 request is open drops that answer. init then asks
    // for nothing more, so zones:2 is never requested.
    void initStopsWhenAParentIsClearedMidway() {
        auto init = m_cubit->init(1, 2);
        m_repository->answer("countries", {place(1, "Egypt")});
        QTRY_COMPARE(m_repository->asked.size(), 2);
        m_cubit->clearCities();
        m_repository->answer("cities:1", {place(2, "Giza")});
        settle();
        QCOMPARE(m_cubit->state().cities.status, LocationsStatus::Initial);
        QCOMPARE(m_repository->asked, (QStringList{"countries", "cities:1"}));
    }

    // After close, the answer still arrives, but stateChanged is never emitted and the state stays
    // at Loading.
    void nothingIsPublishedAfterClose() {
        auto cities = m_cubit->loadCities(1);
        int changes = 0;
        connect(m_cubit.get(), &LocationsCubit::stateChanged, this, [&changes] { ++changes; });
        m_cubit->close();
        m_repository->answer("cities:1", {place(1, "Cairo")});
        settle();
        QCOMPARE(changes, 0);
        QCOMPARE(m_cubit->state().cities.status, LocationsStatus::Loading);
        // Destroying it while a load waits is safe too.
        auto zones = m_cubit->loadZones(1);
        // The cubit is destroyed while zones:1 is open. The later answer must find nothing to
        // update.
        m_cubit.reset();
        m_repository->answer("zones:1", {});
        settle();
    }
};

QTEST_GUILESS_MAIN(TestLocationsCubit)
#include "tst_locations_cubit.moc"
