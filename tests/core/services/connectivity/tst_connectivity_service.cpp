/*
 * Tests ConnectivityService and its ServerReachabilityProbe against a local LoopbackStub HTTP
 * server, a fake OS network source and manual timers. Rig wires them together: the service trusts
 * any connected kind the OS reports and runs the counted probe only when there is none. Listener
 * subscribes one stream and records each status and error. Tests change the source or the stub's
 * handler, hold and release requests, and advance the clock. They then check the emitted values,
 * how many probes finished and which recheck timers are active.
 */
#include "core/network/loopback_stub.h"
#include "core/network/task_probe.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/connectivity/server_reachability_probe.h"
#include "support/test_support.h"

#include <QTest>

using namespace std::chrono_literals;
using Kind = NetworkStatusSource::ConnectionKind;

namespace {

// Counts a probe only once it finishes, so tests can tell a started check from a resolved one; the
// counter is shared with the Rig.
QCoro::Task<bool> countedProbe(std::shared_ptr<ServerReachabilityProbe> probe,
                               std::shared_ptr<int> finished) {
    auto pending = probe->isReachable();
    const bool reachable = co_await pending;
    ++*finished;
    co_return reachable;
}

// A service over a fake OS source and a real probe of the stub, on a manual clock.
struct Rig {
    // Members are initialised in declaration order, so timers exists before the probe's client
    // uses it; the service is built last, in the body.
    explicit Rig(QList<Kind> kinds, const QString& baseUrl)
        : source(std::make_shared<FakeNetworkStatusSource>(std::move(kinds)))
        , timers(std::make_shared<ManualTimerFactory>())
        , probe(std::make_shared<ServerReachabilityProbe>(baseUrl, HttpClients::probe(timers)))
        , probesFinished(std::make_shared<int>(0)) {
        // The factory holds its own shared owners of the probe and the counter, and each call
        // starts a new counted probe.
        auto p = probe;
        auto counter = probesFinished;
        service = std::make_unique<ConnectivityService>(
            source, [p, counter] { return countedProbe(p, counter); }, timers);
    }

    std::shared_ptr<FakeNetworkStatusSource> source;
    std::shared_ptr<ManualTimerFactory> timers;
    std::shared_ptr<ServerReachabilityProbe> probe;
    std::shared_ptr<int> probesFinished;
    std::unique_ptr<ConnectivityService> service;
};

// The slots capture this, so a Listener must stay where it was built; destroying it destroys the
// stream and with it that stream's subscription.
struct Listener {
    explicit Listener(ConnectivityService& service)
        : stream(service.onStatusChanged()) {
        QObject::connect(stream.get(), &ConnectivityStream::statusChanged,
                         [this](bool online) { values.append(online); });
        QObject::connect(stream.get(), &ConnectivityStream::errorOccurred,
                         [this](const QString& message) { errors.append(message); });
    }
    std::unique_ptr<ConnectivityStream> stream;
    QList<bool> values;
    QStringList errors;
};

// Closing without any answer is what the probe treats as unreachable.
StubReply serverDown(const StubRequest&) {
    return StubReply::hangUp();
}

// Holds the first request until the test releases it; hangs up on any later one (Qt re-sends a
// request once when its connection closes without an answer).
LoopbackStub::Handler holdFirstRequest() {
    // The count is shared by every copy of the handler, so only the very first request is held.
    auto seen = std::make_shared<int>(0);
    return [seen](const StubRequest&) {
        return (*seen)++ == 0 ? StubReply::hold() : StubReply::hangUp();
    };
}
// Any HTTP status counts as an answer, so even a 404 makes the server reachable.
StubReply serverAnswers404(const StubRequest&) {
    return StubReply::status(404, "Not Found", "text/plain");
}

} // namespace

class TestConnectivityService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probeCountsAnyAnswer_data();
    void probeCountsAnyAnswer();
    void probeGivesUpAfter5s();
    void isOnlineTrustsOsConnectionAndProbesOnlyWithout_data();
    void isOnlineTrustsOsConnectionAndProbesOnlyWithout();
    void onlineFromOsNeedsNoProbeNorTimer();
    void offlineRechecksEvery30sUntilServerAnswers();
    void firstOsEventBeatsInitialCheck();
    void osEventsResolveOneAtATimeInOrder();
    void listenersAreIndependentAndSeeNoDuplicates();
    void osErrorsReachTheListenerAndStreamStaysOpen();
    void streamDroppedWhileProbing();
    void systemSourceAlwaysReportsAStatus();
};

void TestConnectivityService::probeCountsAnyAnswer_data() {
    QTest::addColumn<int>("answer"); // 0: hang up without answer, -1: port refused
    QTest::addColumn<bool>("reachable");
    QTest::newRow("200") << 200 << true;
    QTest::newRow("404") << 404 << true;
    QTest::newRow("503") << 503 << true;
    QTest::newRow("closed without answer") << 0 << false;
    QTest::newRow("refused") << -1 << false;
}

void TestConnectivityService::probeCountsAnyAnswer() {
    QFETCH(int, answer);
    QFETCH(bool, reachable);
    // The handler captures the row's answer by reference, and the stub lives only in this scope.
    LoopbackStub stub([&](const StubRequest&) {
        return answer == 0 ? StubReply::hangUp() : StubReply::status(answer, "x", "text/plain");
    });
    // A negative answer aims the probe at a refused port, so the stub sees no request.
    ServerReachabilityProbe probe(answer < 0 ? refusedBaseUrl() : stub.baseUrl());
    QCOMPARE(runTask(probe.isReachable(), 10s), reachable);
    if (answer > 0) {
        QCOMPARE(stub.requests().size(), 1);
        QCOMPARE(stub.requests()[0].method, QByteArray("HEAD"));
        QVERIFY(!stub.requests()[0].hasHeader("Authorization"));
        QCOMPARE(runTask(probe.isReachable(), 10s), reachable);
        // A second check sends a second HEAD, so the result is not cached.
        QCOMPARE(stub.requests().size(), 2); // nothing is cached
    }
    // An empty base URL is reported as unreachable.
    QCOMPARE(runTask(ServerReachabilityProbe(QString()).isReachable(), 10s), false);
}

void TestConnectivityService::probeGivesUpAfter5s() {
    LoopbackStub stub([](const StubRequest&) { return StubReply::stall(); });
    auto timers = std::make_shared<ManualTimerFactory>();
    ServerReachabilityProbe probe(stub.baseUrl(), HttpClients::probe(timers));
    // Starts the check without waiting, so the test can see the request and the timeout timer
    // while it is pending.
    auto outcome = launch(probe.isReachable());
    QTRY_COMPARE(stub.requests().size(), 1);
    // The 5 s timeout runs on the manual clock, so advancing it ends the stalled request with no
    // real wait.
    QTRY_VERIFY(timers->hasActive(5s));
    timers->advance(5s);
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value, std::optional<bool>(false));
}

void TestConnectivityService::isOnlineTrustsOsConnectionAndProbesOnlyWithout_data() {
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<bool>("serverAnswers");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("probes");
    // Every kind except none is trusted, even unknown, with 0 probes; none or an empty list needs
    // one probe, and any answer, even a 404, means online.
    QTest::newRow("wifi, server down") << QList<Kind>{Kind::wifi} << false << true << 0;
    QTest::newRow("ethernet and other")
        << QList<Kind>{Kind::ethernet, Kind::other} << false << true << 0;
    QTest::newRow("kind unknown") << QList<Kind>{Kind::unknown} << false << true << 0;
    QTest::newRow("none, server answers 404") << QList<Kind>{Kind::none} << true << true << 1;
    QTest::newRow("none, server down") << QList<Kind>{Kind::none} << false << false << 1;
    QTest::newRow("empty list, server answers") << QList<Kind>{} << true << true << 1;
}

void TestConnectivityService::isOnlineTrustsOsConnectionAndProbesOnlyWithout() {
    QFETCH(QList<Kind>, kinds);
    QFETCH(bool, serverAnswers);
    QFETCH(bool, online);
    QFETCH(int, probes);
    LoopbackStub stub(serverAnswers ? serverAnswers404 : serverDown);
    Rig rig(kinds, stub.baseUrl());
    QCOMPARE(runTask(rig.service->isOnline(), 10s), online);
    QCOMPARE(*rig.probesFinished, probes);
    if (probes == 0) {
        // When the OS says connected, the stub gets no connection at all.
        QCOMPARE(stub.connectionCount(), 0);
    }
}

void TestConnectivityService::onlineFromOsNeedsNoProbeNorTimer() {
    LoopbackStub stub(serverDown);
    Rig rig({Kind::wifi}, stub.baseUrl());
    Listener listener(*rig.service);
    QVERIFY(listener.values.isEmpty()); // nothing before the listener could connect
    // The first value is delivered later, from the event loop.
    QTRY_COMPARE(listener.values, QList<bool>{true});
    QCOMPARE(listener.stream->lastValue(), std::optional<bool>(true));
    QCOMPARE(stub.connectionCount(), 0);
    // Online leaves no recheck timer running.
    QVERIFY(rig.timers->activeIntervals().empty());
}

void TestConnectivityService::offlineRechecksEvery30sUntilServerAnswers() {
    LoopbackStub stub(serverDown);
    Rig rig({Kind::none}, stub.baseUrl());
    Listener listener(*rig.service);
    QTRY_COMPARE(listener.values, QList<bool>{false});
    QVERIFY(rig.timers->hasActive(30s));

    // At 29 s the 30 s interval has not fired, so only the initial probe has finished.
    rig.timers->advance(29s);
    QCOMPARE(*rig.probesFinished, 1);
    rig.timers->advance(1s); // tick: still down
    QTRY_COMPARE(*rig.probesFinished, 2);
    QCOMPARE(listener.values, QList<bool>{false});
    QVERIFY(rig.timers->hasActive(30s)); // periodic

    stub.setHandler(serverAnswers404); // the network came back without an OS event
    rig.timers->advance(30s);
    // The first answer reports online and stops the periodic timer.
    QTRY_COMPARE(listener.values, (QList<bool>{false, true}));
    QVERIFY(rig.timers->activeIntervals().empty());
}

void TestConnectivityService::firstOsEventBeatsInitialCheck() {
    LoopbackStub stub(holdFirstRequest());
    Rig rig({Kind::none}, stub.baseUrl());
    Listener listener(*rig.service);
    QTRY_COMPARE(stub.heldCount(), 1); // the initial check waits for the server

    // The OS event resolves while the initial probe is still held.
    rig.source->change({Kind::wifi});
    QTRY_COMPARE(listener.values, QList<bool>{true});

    stub.release(StubReply::hangUp()); // the initial check now says offline
    QTRY_COMPARE(*rig.probesFinished, 1);
    // Gives the late probe result time to arrive; it must not override the newer online value or
    // start a timer.
    QTest::qWait(20);
    QCOMPARE(listener.values, QList<bool>{true});
    QVERIFY(rig.timers->activeIntervals().empty());
}

void TestConnectivityService::osEventsResolveOneAtATimeInOrder() {
    LoopbackStub stub(holdFirstRequest());
    Rig rig({Kind::wifi}, stub.baseUrl());
    Listener listener(*rig.service);
    QTRY_COMPARE(listener.values, QList<bool>{true});

    rig.source->change({Kind::none}); // probing...
    QTRY_COMPARE(stub.heldCount(), 1);
    rig.source->change({Kind::wifi}); // ...must wait for the probe before it counts
    QTest::qWait(20);
    QCOMPARE(listener.values, QList<bool>{true});

    stub.release(StubReply::hangUp());
    // Results are applied in event order: the held probe's hang-up gives false, then the queued
    // wifi gives true.
    QTRY_COMPARE(listener.values, (QList<bool>{true, false, true}));
    QVERIFY(rig.timers->activeIntervals().empty()); // the last word was online
}

void TestConnectivityService::listenersAreIndependentAndSeeNoDuplicates() {
    LoopbackStub stub(serverDown);
    Rig rig({Kind::none}, stub.baseUrl());
    auto first = std::make_unique<Listener>(*rig.service);
    Listener second(*rig.service);
    QTRY_COMPARE(first->values, QList<bool>{false});
    QTRY_COMPARE(second.values, QList<bool>{false});
    QCOMPARE(rig.timers->activeIntervals().size(), size_t(2)); // a timer each

    first.reset(); // cancelling one leaves the other running
    QCOMPARE(rig.timers->activeIntervals().size(), size_t(1));

    // A repeated none event starts a new probe even though the status is unchanged.
    rig.source->change({Kind::none});
    const int probes = *rig.probesFinished;
    QTRY_COMPARE(*rig.probesFinished, probes + 1);
    rig.timers->advance(30s);
    QTRY_COMPARE(*rig.probesFinished, probes + 2);
    QCOMPARE(second.values, QList<bool>{false}); // offline again is not news

    rig.source->change({Kind::wifi});
    rig.source->change({Kind::ethernet});
    // Two connected events in a row produce a single true.
    QTRY_COMPARE(second.values, (QList<bool>{false, true}));
    QTest::qWait(20);
    QCOMPARE(second.values, (QList<bool>{false, true}));
    QVERIFY(rig.timers->activeIntervals().empty());
}

void TestConnectivityService::osErrorsReachTheListenerAndStreamStaysOpen() {
    LoopbackStub stub(serverDown);
    Rig rig({Kind::wifi}, stub.baseUrl());
    Listener listener(*rig.service);
    QTRY_COMPARE(listener.values, QList<bool>{true});
    rig.source->fail(QStringLiteral("status unavailable"));
    // The error reaches the listener at once, with no waiting needed.
    QCOMPARE(listener.errors, QStringList{QStringLiteral("status unavailable")});
    rig.source->change({Kind::none});
    // After the error, the stream still delivers new statuses.
    QTRY_COMPARE(listener.values, (QList<bool>{true, false}));
}

void TestConnectivityService::streamDroppedWhileProbing() {
    LoopbackStub stub(holdFirstRequest());
    Rig rig({Kind::none}, stub.baseUrl());
    auto listener = std::make_unique<Listener>(*rig.service);
    QTRY_COMPARE(stub.heldCount(), 1);
    // Drops the only listener while its initial probe is held by the stub.
    listener.reset();
    stub.release(StubReply::status(404));
    QTRY_COMPARE(*rig.probesFinished, 1);
    // The probe still finishes, but no recheck timer is left for the stream that is gone.
    QVERIFY(rig.timers->activeIntervals().empty());
}

void TestConnectivityService::systemSourceAlwaysReportsAStatus() {
    // With or without a backend on this machine, there is always a list to resolve.
    QtNetworkStatusSource source;
    QVERIFY(!source.currentKinds().isEmpty());
}

QTEST_MAIN(TestConnectivityService)
#include "tst_connectivity_service.moc"
