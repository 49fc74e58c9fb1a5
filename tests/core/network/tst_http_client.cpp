/*
 * Qt Test cases for HttpClient: its four preset option sets, body decoding, status checks,
 * transport errors, time-outs for each phase, cancellation, interceptors, redirects and streamed
 * downloads. Each test scripts a LoopbackStub's answer (a status, a stall, a hang-up, a truncated
 * body or a held reply), then runs the client's coroutine task with runTask, or starts it with
 * launch and polls. Failures arrive as HttpError, whose kind, status and attached response are
 * checked. Time-out tests inject a ManualTimerFactory with a different limit per phase, so the
 * armed duration shows which phase is running, and firing happens only when the test advances the
 * timers.
 */
#include "core/network/http_client.h"
#include "core/network/loopback_stub.h"
#include "core/network/task_probe.h"
#include "support/test_support.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Phases with distinct limits, so a test can tell which timer is armed.
HttpClientOptions distinctOptions(const QString& baseUrl, std::shared_ptr<TimerFactory> timers) {
    // 7, 11 and 13 s for connect, send and receive. Every other option keeps its default.
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    options.connectTimeout = 7s;
    options.sendTimeout = 11s;
    options.receiveTimeout = 13s;
    options.timers = std::move(timers);
    return options;
}

// An HttpError is returned as it was thrown. Any other std::exception becomes kind unknown, with a
// message naming it.
HttpError errorOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        return e;
    } catch (const std::exception& e) {
        return HttpError(HttpErrorKind::unknown, QStringLiteral("not an HttpError: ") + e.what());
    }
}

// Catches whatever the task throws and turns it into an HttpError. A task that succeeds yields
// kind unknown with the text "no error", so kind checks fail visibly.
template <class T> HttpError runForError(QCoro::Task<T> task) {
    try {
        runTask(std::move(task), 10s);
    } catch (...) {
        return errorOf(std::current_exception());
    }
    return HttpError(HttpErrorKind::unknown, QStringLiteral("no error"));
}

// Adds an X-Trace header to every request and records the kind of every error it is told about, in
// order.
class RecordingInterceptor : public HttpInterceptor {
public:
    void onRequest(HttpRequest& request) override { request.headers.set("X-Trace", "abc"); }
    void onError(const HttpError& error) override { kinds.append(error.kind()); }
    QList<HttpErrorKind> kinds;
};

} // namespace

// Each private slot is a test. A slot ending in _data provides the rows for its namesake.
class TestHttpClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void factoriesConfigureTheFourClients_data();
    void factoriesConfigureTheFourClients();
    void decodesAnswerBodies_data();
    void decodesAnswerBodies();
    void statusOutsideAcceptedRangeIsBadResponse_data();
    void statusOutsideAcceptedRangeIsBadResponse();
    void transportErrorsCarryNoResponse();
    void connectTimeoutFiresWhileConnectionCannotOpen();
    void receiveTimeoutFiresWhenNoAnswerArrives();
    void sendTimeoutFiresWhenPeerStopsReading();
    void truncatedBodyIsConnectionError();
    void cancellation();
    void interceptorsSeeRequestsAndErrors();
    void apiClientFollowsOnlySameOriginRedirects();
    void streamsBodyInPieces();
    void streamRefusedStatusIsReadWhole();
    void streamTruncatedBodyEndsWithError();
    void streamReceiveTimeoutCountsOnlyWhileReaderWaits();
    void streamCancelledMidBody();
    void clientOrStreamMayGoAwayMidRequest();
};

void TestHttpClient::factoriesConfigureTheFourClients_data() {
    // which selects the factory (0 api, 1 raw, 2 book download, 3 probe). The limits are in
    // milliseconds.
    QTest::addColumn<int>("which");
    QTest::addColumn<qint64>("connect");
    QTest::addColumn<qint64>("receive");
    QTest::addColumn<qint64>("send"); // -1: none
    // The api client sets no send limit.
    QTest::newRow("api") << 0 << qint64(20000) << qint64(20000) << qint64(-1);
    QTest::newRow("rawHttp") << 1 << qint64(20000) << qint64(30000) << qint64(30000);
    // Book downloads allow 120 s to receive, unlike the 30 s of raw.
    QTest::newRow("bookDownloadHttp") << 2 << qint64(20000) << qint64(120000) << qint64(30000);
    QTest::newRow("probe") << 3 << qint64(5000) << qint64(5000) << qint64(5000);
}

void TestHttpClient::factoriesConfigureTheFourClients() {
    QFETCH(int, which);
    QFETCH(qint64, connect);
    QFETCH(qint64, receive);
    QFETCH(qint64, send);
    auto interceptor = std::make_shared<RecordingInterceptor>();
    const HttpClientOptions options =
        which == 0   ? HttpClients::apiOptions(QStringLiteral("https://api.example"), interceptor)
        : which == 1 ? HttpClients::rawOptions()
        : which == 2 ? HttpClients::bookDownloadOptions()
                     : HttpClients::probeOptions();
    // The connect and receive limits are set for all four presets. Only the send limit may be
    // absent, and is then compared as -1.
    QCOMPARE(options.connectTimeout->count(), connect);
    QCOMPARE(options.receiveTimeout->count(), receive);
    QCOMPARE(options.sendTimeout ? options.sendTimeout->count() : -1, send);
    // Only the api preset has a base URL, a JSON Accept header, the given interceptor and the
    // same-origin redirect policy. The other presets leave these empty.
    if (which == 0) {
        QCOMPARE(options.baseUrl, QStringLiteral("https://api.example"));
        QCOMPARE(options.defaultHeaders.value("accept"), QByteArray("application/json"));
        QCOMPARE(options.interceptors.size(), 1);
        QCOMPARE(options.redirectPolicy, QNetworkRequest::SameOriginRedirectPolicy);
    } else {
        QVERIFY(options.baseUrl.isEmpty());
        QVERIFY(options.defaultHeaders.isEmpty());
        QVERIFY(options.interceptors.isEmpty());
    }
}

void TestHttpClient::decodesAnswerBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected"); // dump of the decoded body
    // Member order is kept as received. Bodies that are not JSON, and empty bodies, decode to null
    // instead of failing.
    QTest::newRow("object keeps member order")
        << QByteArray(R"({"z":1,"a":[true,null]})") << QByteArray("application/json")
        << QStringLiteral(R"({"z":1,"a":[true,null]})");
    QTest::newRow("list") << QByteArray("[1,2]") << QByteArray("application/json")
                          << QStringLiteral("[1,2]");
    QTest::newRow("not JSON") << QByteArray("<html>hi</html>") << QByteArray("text/html")
                              << QStringLiteral("null");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QStringLiteral("null");
}

void TestHttpClient::decodesAnswerBodies() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    LoopbackStub stub(
        [&](const StubRequest&) { return StubReply::status(200, body, contentType); });
    // The base URL ends in "/" and the path begins with one, yet the stub sees "/api/things" with
    // no doubled slash.
    auto client = HttpClients::api(stub.baseUrl() + "/", nullptr);
    const HttpResponse response = runTask(client->get(QStringLiteral("/api/things")), 10s);
    QCOMPARE(response.statusCode, 200);
    // rawBody keeps the bytes exactly, whatever data decodes to.
    QCOMPARE(response.rawBody, body);
    QCOMPARE(QString::fromStdString(response.data.dump()), expected);
    QCOMPARE(stub.requests().size(), 1);
    QCOMPARE(stub.requests()[0].path, QByteArray("/api/things"));
    QCOMPARE(stub.requests()[0].header("Accept"), QByteArray("application/json"));
    QVERIFY(!stub.requests()[0].hasHeader("Authorization"));
}

void TestHttpClient::statusOutsideAcceptedRangeIsBadResponse_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accept404");
    QTest::addColumn<bool>("fails");
    QTest::newRow("404 JSON") << 404 << QByteArray(R"({"message":"gone"})") << false << true;
    QTest::newRow("500 text") << 500 << QByteArray("Internal error") << false << true;
    // A redirect without a Location header is not followed, so its status is judged like any
    // other.
    QTest::newRow("301 without location") << 301 << QByteArray() << false << true;
    QTest::newRow("404 accepted by the request") << 404 << QByteArray("{}") << true << false;
}

void TestHttpClient::statusOutsideAcceptedRangeIsBadResponse() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, accept404);
    QFETCH(bool, fails);
    LoopbackStub stub([&](const StubRequest&) { return StubReply::status(status, body); });
    // The raw preset has no base URL, so the request uses an absolute URL.
    HttpClient client(HttpClients::rawOptions());
    HttpRequest request;
    request.url = stub.baseUrl() + "/x";
    if (accept404) {
        // The request's own validateStatus decides what counts as success. This one accepts only
        // 404.
        request.validateStatus = [](int s) { return s == 404; };
    }
    if (!fails) {
        QCOMPARE(runTask(client.send(request), 10s).statusCode, status);
        return;
    }
    // A rejected status throws badResponse with the status and the full response attached.
    const HttpError error = runForError(client.send(request));
    QCOMPARE(error.kind(), HttpErrorKind::badResponse);
    QCOMPARE(error.statusCode(), std::optional<int>(status));
    QCOMPARE(error.response()->rawBody, body);
    const Json decoded = JsonText::parse(body);
    // Example: "Internal error" fails to parse (is_discarded), so the response data is expected to
    // be null, not the parse result.
    QVERIFY(error.response()->data == (decoded.is_discarded() ? Json() : decoded));
}

void TestHttpClient::transportErrorsCarryNoResponse() {
    HttpClient client(HttpClients::rawOptions());
    // A refused connection and a peer that hangs up both give connectionError with no response
    // attached.
    const HttpError refused = runForError(client.get(refusedBaseUrl() + "/x"));
    QCOMPARE(refused.kind(), HttpErrorKind::connectionError);
    QVERIFY(!refused.response());

    LoopbackStub stub([](const StubRequest&) { return StubReply::hangUp(); });
    const HttpError hungUp = runForError(client.get(stub.baseUrl() + "/x"));
    QCOMPARE(hungUp.kind(), HttpErrorKind::connectionError);
    QVERIFY(!hungUp.response());

    // A relative URL with no base URL fails as unknown.
    const HttpError noAddress = runForError(client.get(QStringLiteral("/relative/without/base")));
    QCOMPARE(noAddress.kind(), HttpErrorKind::unknown);
}

void TestHttpClient::connectTimeoutFiresWhileConnectionCannotOpen() {
    UnopenablePort port;
    auto timers = std::make_shared<ManualTimerFactory>();
    HttpClient client(distinctOptions(port.baseUrl(), timers));
    auto outcome = launch(client.get(QStringLiteral("/x")));
    // Only the 7 s connect limit is armed while the handshake cannot finish.
    QVERIFY(timers->hasActive(7s));
    QTest::qWait(200); // the connection stays in its handshake: no other phase starts
    QVERIFY(!outcome->done);
    QVERIFY(!timers->hasActive(13s));
    // 6999 ms leaves it pending, and the final 1 ms fires it, which shows the limit is exactly 7
    // s.
    timers->advance(6999ms);
    QVERIFY(!outcome->done);
    timers->advance(1ms);
    QTRY_VERIFY(outcome->done);
    const auto error = outcome->errorAs<HttpError>();
    QVERIFY(error);
    QCOMPARE(error->kind(), HttpErrorKind::connectionTimeout);
    QVERIFY(!error->response());
}

void TestHttpClient::receiveTimeoutFiresWhenNoAnswerArrives() {
    LoopbackStub stub([](const StubRequest&) { return StubReply::stall(); });
    auto timers = std::make_shared<ManualTimerFactory>();
    HttpClient client(distinctOptions(stub.baseUrl(), timers));
    auto outcome = launch(client.get(QStringLiteral("/x")));
    // The stub stalls after reading the request. Once connected, only the 13 s receive limit is
    // armed and the connect timer is gone.
    QTRY_VERIFY(timers->hasActive(13s));
    QVERIFY(!timers->hasActive(7s));
    // 12999 ms leaves the request pending, and 1 ms more ends it.
    timers->advance(12999ms);
    QVERIFY(!outcome->done);
    timers->advance(1ms);
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->errorAs<HttpError>()->kind(), HttpErrorKind::receiveTimeout);
}

void TestHttpClient::sendTimeoutFiresWhenPeerStopsReading() {
    LoopbackStub stub;
    // The peer accepts the connection but reads nothing, so a large upload cannot finish and stays
    // in the send phase.
    stub.setNeverRead(true);
    auto timers = std::make_shared<ManualTimerFactory>();
    HttpClient client(distinctOptions(stub.baseUrl(), timers));
    HttpRequest request;
    request.method = HttpMethod::post;
    request.url = QStringLiteral("/upload");
    // 64 MiB of 'u' bytes.
    request.body = QByteArray(64 * 1024 * 1024, 'u');
    auto outcome = launch(client.send(request));
    QTRY_VERIFY(timers->hasActive(11s));
    QVERIFY(!timers->hasActive(13s)); // no receive limit while the body is still going out
    timers->advance(11s);
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->errorAs<HttpError>()->kind(), HttpErrorKind::sendTimeout);
}

void TestHttpClient::truncatedBodyIsConnectionError() {
    // The answer ends before its declared length. This is reported as connectionError, while the
    // status of the head that did arrive is kept.
    LoopbackStub stub([](const StubRequest&) { return StubReply::truncated(200, 1000, 400); });
    HttpClient client(HttpClients::rawOptions());
    const HttpError error = runForError(client.get(stub.baseUrl() + "/file"));
    QCOMPARE(error.kind(), HttpErrorKind::connectionError);
    QCOMPARE(error.statusCode(), std::optional<int>(200)); // the answer had begun
}

void TestHttpClient::cancellation() {
    LoopbackStub stub([](const StubRequest&) { return StubReply::stall(); });
    HttpClient client(HttpClients::rawOptions());

    // A token cancelled before the call fails at once, without the stub ever seeing a connection.
    auto early = std::make_shared<CancelToken>();
    early->cancel();
    const HttpError before = runForError(client.get(stub.baseUrl() + "/x", early));
    QCOMPARE(before.kind(), HttpErrorKind::cancelled);
    QCOMPARE(stub.connectionCount(), 0);

    auto token = std::make_shared<CancelToken>();
    auto outcome = launch(client.get(stub.baseUrl() + "/x", token));
    // Cancel only once the stub has the request, so the cancellation hits a request in flight.
    QTRY_COMPARE(stub.requests().size(), 1);
    QVERIFY(!outcome->done);
    token->cancel();
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->errorAs<HttpError>()->kind(), HttpErrorKind::cancelled);
}

void TestHttpClient::interceptorsSeeRequestsAndErrors() {
    LoopbackStub stub([](const StubRequest& r) {
        return r.path == "/ok" ? StubReply::status(200, "{}") : StubReply::status(418, "{}");
    });
    auto interceptor = std::make_shared<RecordingInterceptor>();
    HttpClientOptions options;
    options.baseUrl = stub.baseUrl();
    options.interceptors.append(interceptor);
    HttpClient client(options);
    // The interceptor's onRequest runs before sending. A JSON body gets Content-Type
    // application/json and keeps member order "b" then "a".
    runTask(client.post(QStringLiteral("/ok"), Json{{"b", 2}, {"a", 1}}), 10s);
    QCOMPARE(stub.requests()[0].header("X-Trace"), QByteArray("abc"));
    QCOMPARE(stub.requests()[0].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(stub.requests()[0].body, QByteArray(R"({"b":2,"a":1})"));
    // A successful request never reaches onError.
    QVERIFY(interceptor->kinds.isEmpty());

    const HttpError error = runForError(client.get(QStringLiteral("/teapot")));
    // The error keeps the headers that were sent. The lowercase lookup finds the header set as
    // "X-Trace".
    QCOMPARE(error.requestHeaders().value("x-trace"), QByteArray("abc"));
    // The 418 answer is reported to the interceptor exactly once, as badResponse.
    QCOMPARE(interceptor->kinds, QList<HttpErrorKind>{HttpErrorKind::badResponse});
}

void TestHttpClient::apiClientFollowsOnlySameOriginRedirects() {
    LoopbackStub elsewhere([](const StubRequest&) { return StubReply::status(200, "\"other\""); });
    // "/same" redirects on the same host. "/away" redirects to the second stub's host with an
    // absolute Location.
    LoopbackStub api([&](const StubRequest& r) {
        if (r.path == "/same") {
            return StubReply::status(302, {}, {}, {{"Location", "/final"}});
        }
        if (r.path == "/away") {
            return StubReply::status(302, {}, {},
                                     {{"Location", elsewhere.baseUrl().toUtf8() + "/steal"}});
        }
        return StubReply::status(200, "\"final\"");
    });
    class Bearer : public HttpInterceptor {
        void onRequest(HttpRequest& request) override {
            request.headers.set("Authorization", "Bearer secret");
        }
    };
    auto client = HttpClients::api(api.baseUrl(), std::make_shared<Bearer>());

    const HttpResponse followed = runTask(client->get(QStringLiteral("/same")), 10s);
    QVERIFY(followed.data == Json("final"));
    // After a same-origin redirect, the followed request still carries the interceptor's
    // Authorization header.
    QCOMPARE(api.requests().last().header("Authorization"), QByteArray("Bearer secret"));

    // A cross-origin redirect is not followed: the 302 becomes badResponse and the other host gets
    // no request, so the bearer header never reaches it.
    const HttpError refused = runForError(client->get(QStringLiteral("/away")));
    QCOMPARE(refused.kind(), HttpErrorKind::badResponse);
    QCOMPARE(refused.statusCode(), std::optional<int>(302));
    QCOMPARE(elsewhere.requests().size(), 0);

    // Plain clients (covers, packages) follow redirects to other hosts.
    HttpClient raw(HttpClients::rawOptions());
    const HttpResponse moved = runTask(raw.get(api.baseUrl() + "/away"), 10s);
    QVERIFY(moved.data == Json("other"));
    QCOMPARE(elsewhere.requests().size(), 1);
}

namespace {
// Byte i is 'a' + (i * 7) % 26, e.g. i = 0 gives 'a', 1 gives 'h' and 4 gives 'c'. A chunk that is
// lost, repeated or out of place changes the bytes, so the comparison fails.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7) % 26);
    }
    return bytes;
}

// Asks to resume from byte 100. Besides 200 (the whole body) and 206 (a partial body), it accepts
// 416, the standard answer when the range cannot be served.
HttpRequest packageRequest(const QString& url) {
    HttpRequest request;
    request.url = url;
    request.headers.set("Range", "bytes=100-");
    request.validateStatus = [](int s) { return s == 200 || s == 206 || s == 416; };
    return request;
}
} // namespace

void TestHttpClient::streamsBodyInPieces() {
    // 1 MiB + 17 bytes, enough to arrive in several chunks.
    const QByteArray body = pattern(1024 * 1024 + 17);
    LoopbackStub stub([&](const StubRequest&) {
        return StubReply::status(206, body, "application/zip",
                                 {{"Content-Range", "bytes 100-1048692/1048693"}});
    });
    auto client = HttpClients::bookDownload();
    auto stream = runTask(client->openStream(packageRequest(stub.baseUrl() + "/book.zip")), 10s);
    // The head, with status and headers, is available before any body is read.
    QCOMPARE(stream->head().statusCode, 206);
    QCOMPARE(stream->head().headers.text("content-range"),
             QStringLiteral("bytes 100-1048692/1048693"));
    QCOMPARE(stream->head().contentLength(), std::optional<qint64>(body.size()));
    QCOMPARE(stub.requests()[0].header("Range"), QByteArray("bytes=100-"));
    // With identity encoding, byte counts match what was sent.
    QCOMPARE(stub.requests()[0].header("Accept-Encoding"), QByteArray("identity"));

    QByteArray received;
    int pieces = 0;
    // The callback returns true to keep reading. readAll returns true once the whole body has been
    // passed on.
    const bool whole = runTask(stream->readAll([&](const QByteArray& chunk) {
        received += chunk;
        ++pieces;
        return true;
    }),
                               10s);
    QVERIFY(whole);
    QVERIFY(pieces > 1);
    QCOMPARE(received.size(), body.size());
    QVERIFY(received == body);
    // After the end, next yields an empty optional rather than throwing.
    QCOMPARE(runTask(stream->next(), 10s), std::optional<QByteArray>());
}

void TestHttpClient::streamRefusedStatusIsReadWhole() {
    LoopbackStub stub(
        [](const StubRequest&) { return StubReply::status(404, R"({"message":"no such book"})"); });
    auto client = HttpClients::bookDownload();
    // A status the request rejects is read whole and thrown as badResponse, with the decoded body
    // attached, before any stream is returned.
    const HttpError error = runForError(client->openStream(packageRequest(stub.baseUrl() + "/b")));
    QCOMPARE(error.kind(), HttpErrorKind::badResponse);
    QCOMPARE(error.statusCode(), std::optional<int>(404));
    QVERIFY(error.response()->data == Json({{"message", "no such book"}}));
}

void TestHttpClient::streamTruncatedBodyEndsWithError() {
    LoopbackStub stub([](const StubRequest&) { return StubReply::truncated(200, 5000, 1200); });
    auto client = HttpClients::bookDownload();
    auto stream = runTask(client->openStream(packageRequest(stub.baseUrl() + "/b")), 10s);
    qint64 received = 0;
    std::optional<HttpError> error;
    try {
        runTask(stream->readAll([&](const QByteArray& chunk) {
            received += chunk.size();
            return true;
        }),
                10s);
    } catch (const HttpError& e) {
        error = e;
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), HttpErrorKind::connectionError);
    // Chunks that arrived before the connection dropped are still passed to the callback before
    // the error is thrown.
    QCOMPARE(received, qint64(1200)); // what did arrive is still handed over
}

void TestHttpClient::streamReceiveTimeoutCountsOnlyWhileReaderWaits() {
    LoopbackStub stub([](const StubRequest&) {
        // The stub sends a head and 10 bytes of a declared 100000, then stalls.
        return StubReply::stall("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n0123456789");
    });
    auto timers = std::make_shared<ManualTimerFactory>();
    auto client = HttpClients::bookDownload(timers);
    auto stream = runTask(client->openStream(packageRequest(stub.baseUrl() + "/b")), 10s);
    QTest::qWait(50);
    // The receive limit counts only while a next() call is waiting, so opening the stream arms
    // nothing.
    QVERIFY(!timers->hasActive(120s)); // the reader has not asked yet
    auto first = launch(stream->next());
    QTRY_VERIFY(first->done);
    QCOMPARE(*first->value, std::optional<QByteArray>("0123456789"));

    // A second next() finds no data, so the 120 s limit runs from then. 119 s leaves it pending
    // and 1 s more fires it.
    auto second = launch(stream->next());
    QVERIFY(timers->hasActive(120s));
    timers->advance(119s);
    QVERIFY(!second->done);
    timers->advance(1s);
    QTRY_VERIFY(second->done);
    QCOMPARE(second->errorAs<HttpError>()->kind(), HttpErrorKind::receiveTimeout);
}

void TestHttpClient::streamCancelledMidBody() {
    LoopbackStub stub([](const StubRequest&) {
        return StubReply::stall("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nabc");
    });
    auto client = HttpClients::bookDownload();
    auto token = std::make_shared<CancelToken>();
    HttpRequest request = packageRequest(stub.baseUrl() + "/b");
    // The token set on the request also governs reads from the stream after it opens.
    request.cancelToken = token;
    auto stream = runTask(client->openStream(request), 10s);
    QCOMPARE(runTask(stream->next(), 10s), std::optional<QByteArray>("abc"));
    auto pending = launch(stream->next());
    QTest::qWait(20);
    QVERIFY(!pending->done);
    token->cancel();
    QTRY_VERIFY(pending->done);
    QCOMPARE(pending->errorAs<HttpError>()->kind(), HttpErrorKind::cancelled);
}

void TestHttpClient::clientOrStreamMayGoAwayMidRequest() {
    LoopbackStub stub([](const StubRequest& r) {
        return r.path == "/held"
                   ? StubReply::hold()
                   : StubReply::stall("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc");
    });
    auto client = HttpClients::raw();
    auto outcome = launch(client->get(stub.baseUrl() + "/held"));
    // Wait until the stub holds the request before dropping the client.
    QTRY_COMPARE(stub.heldCount(), 1);
    client.reset(); // the request keeps what it needs
    // The held reply is released only after the client is gone, and the launched task still
    // completes with it.
    stub.release(StubReply::status(200, "[1]"));
    QTRY_VERIFY(outcome->done);
    QCOMPARE(outcome->value->statusCode, 200);

    // Dropping a stream closes its connection.
    auto downloads = HttpClients::bookDownload();
    auto stream = runTask(downloads->openStream(packageRequest(stub.baseUrl() + "/b")), 10s);
    // The stream keeps its connection open until the stream object is released.
    QCOMPARE(stub.openConnections(), 1);
    stream.reset();
    QTRY_COMPARE(stub.openConnections(), 0);
}

// QTEST_MAIN supplies main(). The moc include is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
