/*
 * Qt Test cases for the API layer: how HTTP answers and transport errors become Failure values,
 * how the auth interceptor reacts to a 401, how envelope bodies are unwrapped, how ApiResult keeps
 * Failure subtypes, and which base URLs are accepted. Most cases build an HttpApiConsumer over a
 * LoopbackStub, whose handler picks each reply and which records every request. Each task is run
 * to its end with runTask, or started with launch and polled. The test then checks the Failure
 * thrown or the requests the stub saw. Time-out cases pass a ManualTimerFactory, so a limit fires
 * only when the test advances it.
 */
#include "core/network/api_config.h"
#include "core/network/api_envelope.h"
#include "core/network/api_result.h"
#include "core/network/auth_interceptor.h"
#include "core/network/error_handler.h"
#include "core/network/http_api_consumer.h"
#include "core/network/loopback_stub.h"
#include "core/network/task_probe.h"
#include "support/test_support.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// "field:text|text;field:text", the shape the tables below compare against.
QString describe(const FieldErrors& errors) {
    // Example: errors {"email":["Taken","Bad format"],"name":"Required"} give "email:Taken|Bad
    // format;name:Required". An entry with no messages gives "a:", and no entries give "".
    QStringList parts;
    for (const auto& entry : errors) {
        parts.append(entry.field + QLatin1Char(':') + entry.messages.join(QLatin1Char('|')));
    }
    return parts.join(QLatin1Char(';'));
}

// Any other std::exception becomes a Failure whose message names it. A task that ends without
// throwing yields a Failure with message "no failure", so the following QCOMPARE reports the
// mismatch instead of the test aborting.
template <class T> Failure runForFailure(QCoro::Task<T> task) {
    try {
        runTask(std::move(task), 10s);
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::exception& e) {
        return Failure(QStringLiteral("unexpected exception: ") + e.what());
    }
    return Failure(QStringLiteral("no failure"));
}

// The class passes itself to FailureSubtype and adds a field of its own, so the tests can check
// that the subtype survives being thrown, caught as a plain Failure and stored in an ApiResult.
// Its message is "wrong role" and its kind is badRequest.
class RoleMismatchFailure : public FailureSubtype<RoleMismatchFailure> {
public:
    explicit RoleMismatchFailure(QString role)
        : FailureSubtype(QStringLiteral("wrong role"), FailureKind::badRequest)
        , m_role(std::move(role)) {}
    // Public so that a test can read it after failureAs has cast the stored Failure back to this
    // type.
    QString m_role;
};

} // namespace

// Each private slot is a test that QTest runs in order. A slot ending in _data fills the rows that
// the slot of the same name without the suffix reads with QFETCH.
class TestApiConsumer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorAnswersMapToFailures_data();
    void errorAnswersMapToFailures();
    void successReturnsDecodedBodyUnchanged();
    void unauthorizedEndsSessionOnlyForRequestsWithToken_data();
    void unauthorizedEndsSessionOnlyForRequestsWithToken();
    void requestWithItsOwnToken_data();
    void requestWithItsOwnToken();
    void transportErrorsMapToKinds_data();
    void transportErrorsMapToKinds();
    void connectionThatCannotOpenIsNetworkFailureAfter20s();
    void notConfiguredFailsWithoutTraffic();
    void unwrap_data();
    void unwrap();
    void apiResultKeepsFailureSubtype();
    void baseUrlAcceptsHttpsOrLoopbackHttp_data();
    void baseUrlAcceptsHttpsOrLoopbackHttp();
};

void TestApiConsumer::errorAnswersMapToFailures_data() {
    // The columns are: the status the stub answers with, its body, then the expected kind, message
    // and field errors (the last in describe's format).
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<FailureKind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fieldErrors");

    // With an errors object, the message is the first text of the first field, not the "message"
    // member. A field whose value is a lone string counts as a list of one.
    QTest::newRow("422: first field's first text beats message")
        << 422
        << QByteArray(R"({"message":"The given data was invalid.",)"
                      R"("errors":{"email":["Taken","Bad format"],"name":"Required"}})")
        << FailureKind::badRequest << "Taken"
        << "email:Taken|Bad format;name:Required";
    // A body that is not JSON leaves the message empty, while the kind still follows the status:
    // 5xx gives server.
    QTest::newRow("500 not JSON") << 500 << QByteArray("<h1>Oops</h1>") << FailureKind::server << ""
                                  << "";
    QTest::newRow("503 message") << 503 << QByteArray(R"({"message":"Maintenance"})")
                                 << FailureKind::server << "Maintenance"
                                 << "";
    // Only 401 maps to unauthorized. 400 and 404 map to badRequest.
    QTest::newRow("401") << 401 << QByteArray(R"({"message":"Unauthenticated."})")
                         << FailureKind::unauthorized << "Unauthenticated."
                         << "";
    // Without a "message" member, the "error" member supplies the text.
    QTest::newRow("404 error member")
        << 404 << QByteArray(R"({"error":"Not here"})") << FailureKind::badRequest << "Not here"
        << "";
    // A null message counts as missing, so the text falls back to "error".
    QTest::newRow("null message falls back to error")
        << 400 << QByteArray(R"({"message":null,"error":"E"})") << FailureKind::badRequest << "E"
        << "";
    QTest::newRow("empty message text")
        << 400 << QByteArray(R"({"message":""})") << FailureKind::badRequest << ""
        << "";
    // An empty errors object has no first text, so "message" is used and no field errors are
    // listed.
    QTest::newRow("empty errors object is ignored")
        << 422 << QByteArray(R"({"errors":{},"message":"M"})") << FailureKind::badRequest << "M"
        << "";
    // Null field values give neither a message nor a field entry.
    QTest::newRow("all-null errors")
        << 422 << QByteArray(R"({"errors":{"a":null,"b":null},"message":"M"})")
        << FailureKind::badRequest << "M"
        << "";
    // Numbers and booleans are turned into their JSON text, so 42 becomes the message even though
    // no "message" member is present.
    QTest::newRow("numbers as written in JSON")
        << 422 << QByteArray(R"({"errors":{"age":[42,1.5],"ok":true}})") << FailureKind::badRequest
        << "42"
        << "age:42|1.5;ok:true";
    // An empty first list supplies no text, so the message falls back to "M". The field is still
    // listed as "a:" beside "b:x".
    QTest::newRow("first field an empty list")
        << 422 << QByteArray(R"({"errors":{"a":[],"b":"x"},"message":"M"})")
        << FailureKind::badRequest << "M"
        << "a:;b:x";
    // A body that is a list rather than an object yields no message.
    QTest::newRow("body is a list") << 400 << QByteArray("[1,2]") << FailureKind::badRequest << ""
                                    << "";
}

void TestApiConsumer::errorAnswersMapToFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(FailureKind, kind);
    QFETCH(QString, message);
    QFETCH(QString, fieldErrors);
    // Every request gets the same scripted answer. The lambda reads the QFETCHed locals by
    // reference, and they outlive the stub.
    LoopbackStub stub([&](const StubRequest&) { return StubReply::status(status, body); });
    // With a null interceptor, no Authorization header is added.
    HttpApiConsumer api(HttpClients::api(stub.baseUrl(), nullptr));
    const Failure failure = runForFailure(api.get(QStringLiteral("/api/settings")));
    QCOMPARE(failure.kind(), kind);
    QCOMPARE(failure.message(), message);
    // In every row the Failure keeps the HTTP status it came from.
    QCOMPARE(failure.statusCode(), std::optional<int>(status));
    QCOMPARE(describe(failure.fieldErrors()), fieldErrors);
}

void TestApiConsumer::successReturnsDecodedBodyUnchanged() {
    LoopbackStub stub([](const StubRequest& r) {
        // GETs get a list and POSTs get an envelope reporting failure. The consumer must return
        // both without treating status false as an error.
        return StubReply::status(200, r.method == "POST" ? R"({"status":false})" : "[3,1]");
    });
    HttpApiConsumer api(HttpClients::api(stub.baseUrl(), nullptr));
    QVERIFY(runTask(api.get(QStringLiteral("/api/my-books")), 10s) == Json::parse("[3,1]"));
    const Json posted =
        runTask(api.post(QStringLiteral("/api/book-codes/redeem"), Json{{"code", "ABC"}}), 10s);
    QVERIFY(posted == Json::parse(R"({"status":false})")); // the envelope is the caller's business
    // The stub records requests in arrival order: index 0 is the GET and index 1 the first POST.
    QCOMPARE(stub.requests()[1].body, QByteArray(R"({"code":"ABC"})"));
    QCOMPARE(stub.requests()[1].path, QByteArray("/api/book-codes/redeem"));
    // A post with no JSON argument sends an empty body.
    runTask(api.post(QStringLiteral("/api/auth/logout")), 10s);
    QVERIFY(stub.requests()[2].body.isEmpty());
}

void TestApiConsumer::unauthorizedEndsSessionOnlyForRequestsWithToken_data() {
    // Columns: the token the interceptor reports, the status returned, and how many times the
    // session-end callback should run.
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("callbacks");
    QTest::newRow("401 with token") << std::optional<QString>("tok") << 401 << 1;
    QTest::newRow("401 to sign-in without token") << std::optional<QString>() << 401 << 0;
    // An empty token is treated like no token: no header is sent and nothing is ended.
    QTest::newRow("401 with empty token") << std::optional<QString>("") << 401 << 0;
    // A 403 never ends the session, even when a token was sent.
    QTest::newRow("403 with token") << std::optional<QString>("tok") << 403 << 0;
}

void TestApiConsumer::unauthorizedEndsSessionOnlyForRequestsWithToken() {
    QFETCH(std::optional<QString>, token);
    QFETCH(int, status);
    QFETCH(int, callbacks);
    LoopbackStub stub([&](const StubRequest&) { return StubReply::status(status, "{}"); });
    int calls = 0;
    // The first lambda supplies the token for each request. The second counts how often the
    // interceptor ends the session.
    auto interceptor = std::make_shared<AuthInterceptor>([&] { return token; }, [&] { ++calls; });
    HttpApiConsumer api(HttpClients::api(stub.baseUrl(), interceptor));
    const Failure failure = runForFailure(api.post(QStringLiteral("/api/auth/login"), Json{}));
    QCOMPARE(failure.statusCode(), std::optional<int>(status));
    // A 403 maps to badRequest, and only a 401 maps to unauthorized.
    QCOMPARE(failure.kind(), status == 401 ? FailureKind::unauthorized : FailureKind::badRequest);
    QCOMPARE(calls, callbacks);
    // The header is expected only for a present, non-empty token, e.g. "tok" gives "Bearer tok".
    const bool sentToken = token && !token->isEmpty();
    QCOMPARE(stub.requests()[0].header("Authorization"),
             sentToken ? QByteArray("Bearer ") + token->toUtf8() : QByteArray());
}

// Sign-out sends the token of a session that is already gone: a 401 to it (or to any request of
// an earlier session) ends nothing, and the request gives up after its own time-out.
void TestApiConsumer::requestWithItsOwnToken_data() {
    // currentToken is what the interceptor reports when the 401 comes back, while the request
    // itself always carries "tok-old". Only a match ends the session.
    QTest::addColumn<std::optional<QString>>("currentToken");
    QTest::addColumn<int>("callbacks");
    QTest::newRow("signed out meanwhile") << std::optional<QString>() << 0;
    QTest::newRow("another session began") << std::optional<QString>("tok-new") << 0;
    QTest::newRow("still this session") << std::optional<QString>("tok-old") << 1;
}

void TestApiConsumer::requestWithItsOwnToken() {
    QFETCH(std::optional<QString>, currentToken);
    QFETCH(int, callbacks);
    LoopbackStub stub([&](const StubRequest&) {
        // The answer nests extra data under "data", which answerText reads back by key.
        return StubReply::status(401,
                                 R"({"message":"Unauthenticated.","data":{"email":"a@b.io"}})");
    });
    int calls = 0;
    auto interceptor =
        std::make_shared<AuthInterceptor>([&] { return currentToken; }, [&] { ++calls; });
    HttpApiConsumer api(HttpClients::api(stub.baseUrl(), interceptor));
    const Failure failure = runForFailure(
        api.postWithToken(QStringLiteral("/api/auth/logout"), QStringLiteral("tok-old"), 5s));
    QCOMPARE(failure.kind(), FailureKind::unauthorized);
    QCOMPARE(failure.answerText(QStringLiteral("email")), QStringLiteral("a@b.io"));
    // The old token goes out even when the interceptor's current token differs or is absent.
    QCOMPARE(stub.requests()[0].header("Authorization"), QByteArray("Bearer tok-old"));
    QCOMPARE(calls, callbacks);

    // Second half: against a port that never opens, the limit passed to postWithToken is the timer
    // that gets armed, here 3 s rather than the default 20 s.
    UnopenablePort port;
    auto timers = std::make_shared<ManualTimerFactory>();
    HttpApiConsumer dead(HttpClients::api(port.baseUrl(), interceptor, timers));
    auto outcome = launch(
        dead.postWithToken(QStringLiteral("/api/auth/logout"), QStringLiteral("tok-old"), 3s));
    QVERIFY(timers->hasActive(3s));
    timers->advance(3s);
    // Completion is delivered through the event loop, so the test polls instead of checking at
    // once.
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->errorAs<Failure>());
}

void TestApiConsumer::transportErrorsMapToKinds_data() {
    // Time-outs and connection errors are network. Certificate errors, cancellation, unknown
    // errors and an error answer without a status are unknown.
    QTest::addColumn<HttpErrorKind>("error");
    QTest::addColumn<FailureKind>("kind");
    QTest::newRow("connect time-out") << HttpErrorKind::connectionTimeout << FailureKind::network;
    QTest::newRow("send time-out") << HttpErrorKind::sendTimeout << FailureKind::network;
    QTest::newRow("receive time-out") << HttpErrorKind::receiveTimeout << FailureKind::network;
    QTest::newRow("connection error") << HttpErrorKind::connectionError << FailureKind::network;
    QTest::newRow("bad certificate") << HttpErrorKind::badCertificate << FailureKind::unknown;
    QTest::newRow("cancelled") << HttpErrorKind::cancelled << FailureKind::unknown;
    QTest::newRow("other") << HttpErrorKind::unknown << FailureKind::unknown;
    QTest::newRow("error answer without status")
        << HttpErrorKind::badResponse << FailureKind::unknown;
}

void TestApiConsumer::transportErrorsMapToKinds() {
    QFETCH(HttpErrorKind, error);
    QFETCH(FailureKind, kind);
    // The HttpError's own text "boom" is not copied into the message. Transport errors carry no
    // status and no field errors.
    const Failure failure = ErrorHandler::handle(HttpError(error, QStringLiteral("boom")));
    QCOMPARE(failure.kind(), kind);
    QVERIFY(failure.message().isEmpty());
    QVERIFY(!failure.statusCode());
    QVERIFY(failure.fieldErrors().isEmpty());

    // Exceptions that are not HttpError become unknown, including a non-std type such as the int
    // 42 passed as an exception_ptr.
    const Failure other = ErrorHandler::handle(std::runtime_error("not from the client"));
    QCOMPARE(other.kind(), FailureKind::unknown);
    QVERIFY(other.message().isEmpty());
    QCOMPARE(ErrorHandler::handle(std::make_exception_ptr(42)).kind(), FailureKind::unknown);
}

void TestApiConsumer::connectionThatCannotOpenIsNetworkFailureAfter20s() {
    UnopenablePort port;
    auto timers = std::make_shared<ManualTimerFactory>();
    // The api client's connect limit is 20 s. Advancing 19 s leaves the request pending, and 1 s
    // more ends it.
    HttpApiConsumer api(HttpClients::api(port.baseUrl(), nullptr, timers));
    auto outcome = launch(api.get(QStringLiteral("/api/settings")));
    QVERIFY(timers->hasActive(20s));
    timers->advance(19s);
    QVERIFY(!outcome->done);
    timers->advance(1s);
    QTRY_VERIFY(outcome->done);
    const auto failure = outcome->errorAs<Failure>();
    QVERIFY(failure);
    QCOMPARE(failure->kind(), FailureKind::network);
    QVERIFY(!failure->statusCode());

    // A refused connection fails straight away, also as network and with real timers.
    HttpApiConsumer refused(HttpClients::api(refusedBaseUrl(), nullptr));
    QCOMPARE(runForFailure(refused.get(QStringLiteral("/x"))).kind(), FailureKind::network);
}

void TestApiConsumer::notConfiguredFailsWithoutTraffic() {
    int tokenReads = 0;
    auto interceptor = std::make_shared<AuthInterceptor>(
        [&] {
            ++tokenReads;
            return std::optional<QString>("tok");
        },
        [] {});
    // An empty base URL leaves the consumer unconfigured.
    HttpApiConsumer api(HttpClients::api(QString(), interceptor));
    QVERIFY(!api.isConfigured());
    // Both calls fail with the same fixed message, kind unknown and no status. The counting token
    // reader shows that no request was built.
    for (const Failure& failure : {runForFailure(api.get(QStringLiteral("/api/settings"))),
                                   runForFailure(api.post(QStringLiteral("/api/auth/login")))}) {
        QCOMPARE(failure.message(),
                 QStringLiteral("Server address is not configured for this build."));
        QCOMPARE(failure.kind(), FailureKind::unknown);
        QVERIFY(!failure.statusCode());
    }
    QCOMPARE(tokenReads, 0); // nothing was even prepared
}

void TestApiConsumer::unwrap_data() {
    QTest::addColumn<QByteArray>("body");
    // In every row exactly one of payload and failure is non-empty, and that decides which branch
    // below must be taken.
    QTest::addColumn<QString>("payload"); // dump of the result when it succeeds
    QTest::addColumn<QString>("failure"); // message when it throws
    QTest::addColumn<QString>("fieldErrors");
    // status false with no usable message gets the default text.
    QTest::newRow("status false alone") << QByteArray(R"({"status":false})") << ""
                                        << "Request failed. Please try again."
                                        << "";
    QTest::newRow("status false with message")
        << QByteArray(R"({"status":false,"message":"Code already used"})") << ""
        << "Code already used"
        << "";
    // Unlike error answers, an empty message in an envelope falls back to the default text.
    QTest::newRow("status false with empty message")
        << QByteArray(R"({"status":false,"message":""})") << ""
        << "Request failed. Please try again."
        << "";
    // As with HTTP error answers, the first error text beats "message".
    QTest::newRow("status false with errors")
        << QByteArray(R"({"status":false,"message":"M","errors":{"code":["Invalid"]}})") << ""
        << "Invalid"
        << "code:Invalid";
    // A present data member is returned, even when it is null.
    QTest::newRow("data null") << QByteArray(R"({"status":true,"data":null})") << "null"
                               << ""
                               << "";
    QTest::newRow("data list") << QByteArray(R"({"data":[{"id":1}]})") << R"([{"id":1}])"
                               << ""
                               << "";
    // Without a data member, the whole object is the payload.
    QTest::newRow("no data member")
        << QByteArray(R"({"token":"t","user":{}})") << R"({"token":"t","user":{}})"
        << ""
        << "";
    QTest::newRow("list") << QByteArray("[1,2]") << "[1,2]"
                          << ""
                          << "";
    QTest::newRow("scalar") << QByteArray("\"ok\"") << "\"ok\""
                            << ""
                            << "";
    // Only the boolean false marks failure. The string "false" does not, so data 1 is returned.
    QTest::newRow("status as text is not false")
        << QByteArray(R"({"status":"false","data":1})") << "1"
        << ""
        << "";
}

void TestApiConsumer::unwrap() {
    QFETCH(QByteArray, body);
    QFETCH(QString, payload);
    QFETCH(QString, failure);
    QFETCH(QString, fieldErrors);
    const Json json = JsonText::parse(body);
    try {
        // An envelope failure is thrown as a Failure. Each failing row expects kind badRequest and
        // no status, since no HTTP status is involved.
        const Json result = ApiEnvelope::unwrap(json);
        QVERIFY2(failure.isEmpty(), "expected a failure");
        QCOMPARE(QString::fromStdString(result.dump()), payload);
    } catch (const Failure& f) {
        QCOMPARE(f.message(), failure);
        QCOMPARE(f.kind(), FailureKind::badRequest);
        QVERIFY(!f.statusCode());
        QCOMPARE(describe(f.fieldErrors()), fieldErrors);
    }
}

void TestApiConsumer::apiResultKeepsFailureSubtype() {
    const auto ok = ApiResult<int>::success(7);
    QVERIFY(ok.isSuccess());
    // fold runs the first function on success: 7 * 2 = 14.
    QCOMPARE(ok.fold([](int v) { return v * 2; }, [](const Failure&) { return -1; }), 14);

    std::optional<ApiResult<int>> caught;
    try {
        // Binding the temporary to a const Failure& keeps it alive until the end of the try block.
        const Failure& thrown = RoleMismatchFailure(QStringLiteral("teacher"));
        thrown.raise(); // rethrows as the sub-type although held as a Failure
    } catch (const Failure& f) {
        caught = ApiResult<int>::failure(f);
    }
    QVERIFY(caught->isFailure());
    QCOMPARE(
        caught->fold([](int) { return QString(); }, [](const Failure& f) { return f.message(); }),
        QStringLiteral("wrong role"));
    // failureAs casts the stored Failure back to the subtype, with its role intact.
    QVERIFY(caught->failureAs<RoleMismatchFailure>());
    QCOMPARE(caught->failureAs<RoleMismatchFailure>()->m_role, QStringLiteral("teacher"));
    // A plain Failure with the same message and kind does not compare equal to the stored subtype.
    QVERIFY(!(caught->failure() == Failure(QStringLiteral("wrong role"), FailureKind::badRequest)));

    // What a repository's catch (...) does.
    const auto fromSubtype = ApiResult<void>::fromException(
        std::make_exception_ptr(RoleMismatchFailure(QStringLiteral("student"))));
    // fromException keeps the subtype when the exception_ptr holds one.
    QCOMPARE(fromSubtype.failureAs<RoleMismatchFailure>()->m_role, QStringLiteral("student"));
    const auto fromOther =
        ApiResult<QString>::fromException(std::make_exception_ptr(std::runtime_error("x")));
    // Any exception that is not a Failure becomes a default-constructed Failure.
    QVERIFY(fromOther.failure() == Failure());
    QVERIFY(
        ApiResult<void>::success().fold([] { return true; }, [](const Failure&) { return false; }));
}

void TestApiConsumer::baseUrlAcceptsHttpsOrLoopbackHttp_data() {
    // The rules: https with any host but no user info; http only for a loopback host (127.x.x.x,
    // ::1, localhost in any case). Hosts that only begin like a loopback name, other schemes, an
    // empty string and a missing host are all rejected.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://api.tallowmere.example" << true;
    QTest::newRow("https with path") << "https://host.example/v1" << true;
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8765" << true;
    QTest::newRow("http 127.x") << "http://127.4.5.6" << true;
    QTest::newRow("http ::1") << "http://[::1]:8080" << true;
    QTest::newRow("http localhost") << "http://LOCALHOST:1" << true;
    QTest::newRow("http elsewhere") << "http://api.tallowmere.example" << false;
    QTest::newRow("http LAN address") << "http://192.168.1.10" << false;
    QTest::newRow("loopback look-alike") << "http://127.0.0.1.evil.example" << false;
    QTest::newRow("localhost look-alike") << "http://localhost.evil.example" << false;
    QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("user info") << "https://user:pw@host.example" << false;
}

void TestApiConsumer::baseUrlAcceptsHttpsOrLoopbackHttp() {
    QFETCH(QString, raw);
    QFETCH(bool, accepted);
    // An accepted URL comes back unchanged, and a rejected one as an empty string.
    QCOMPARE(ApiConfig::validated(raw), accepted ? raw : QString());
}

// QTEST_MAIN supplies main() and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestApiConsumer)
#include "tst_api_consumer.moc"
