/*
 * Tests the local platform server end to end: sign-in, the book list and its token, code
 * redemption, byte ranges and zip content of packages, faults set over the control endpoint or the
 * command line, published settings, malformed HTTP and the mailed-code flows. One server runs for
 * the whole class and is reset before each test, so state changed in one test does not carry into
 * the next. send() issues requests through a QNetworkAccessManager against m_base, which a few
 * tests point at a second server for a short while. rawExchange writes bytes on a plain socket,
 * for requests the network manager would refuse to build.
 */
#include "core/build/build_info.h"
#include "core/utils/semantic_version.h"
#include "support/platform_server_fixture.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zip.h>

namespace {

// One reply as the tests read it; status stays 0 when no HTTP status line came back, for example
// after the server closed the connection.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // send() lower-cases the keys, so lookups such as "etag" match whatever case the server used.
    QHash<QByteArray, QByteArray> headers; // lower-cased names

    // A body that is not a JSON object gives an empty object, so lookups on it return undefined
    // values and the comparisons fail instead of crashing.
    [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Raw bytes over a fresh socket, for input that a well-behaved client would never send.
QByteArray rawExchange(int port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    // An empty result means no connection, so callers that check a status prefix fail.
    if (!socket.waitForConnected(10000)) {
        return {};
    }
    socket.write(bytes);
    QByteArray answer;
    // Reading goes on until the header block has ended and the server has closed the socket, or
    // until 10 seconds pass with no data.
    while (!answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::ConnectedState) {
        if (!socket.waitForReadyRead(10000)) {
            break;
        }
        answer += socket.readAll();
    }
    // Bytes that arrived after the last wait are added too.
    return answer + socket.readAll();
}

} // namespace

// QtTest runs initTestCase once, init before every test, then each test slot in the order it is
// declared.
class TestPlatformServer : public QObject {
    Q_OBJECT

private:
    // The path is resolved against m_base. The content type is set only when there is a body, and
    // extra headers are applied last, so they override the Accept header.
    Answer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(m_base.resolved(QUrl(path)));
        request.setRawHeader("Accept", "application/json");
        if (!body.isEmpty()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        }
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        // A HEAD sent as a custom verb would wait for the announced body.
        QNetworkReply* reply = method == "HEAD"
                                   ? m_network.head(request)
                                   : m_network.sendCustomRequest(request, method, body);
        // A local event loop waits for the reply without returning to QtTest, and the timer ends
        // the wait if no reply arrives.
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit); // bounds a broken server only
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        // A reply still running when the wait ended is reported as a timeout, because its own
        // error would still read NoError.
        answer.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            answer.headers.insert(name.toLower(), value);
        }
        // Aborting stops a reply that never finished before it is deleted; a finished reply is not
        // affected.
        reply->abort();
        reply->deleteLater();
        return answer;
    }

    // The bearer header is added only for a non-empty token, so post(path, body) sends the request
    // anonymously.
    Answer post(const QString& path, const QJsonObject& body, const QByteArray& token = {}) {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!token.isEmpty()) {
            headers.append({"Authorization", "Bearer " + token});
        }
        return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }

    // Always sends type "student". Returns the token, or an empty array when the answer has none
    // (for example a 401), which lets tests check that a sign-in was refused.
    QByteArray signIn(const QString& login, const QString& password) {
        const Answer answer = post(QStringLiteral("/api/auth/login"),
                                   {{"login", login}, {"password", password}, {"type", "student"}});
        return answer.json()["data"].toObject()["token"].toString().toUtf8();
    }

    // The first package listed for the demo student, with its whole content.
    struct Package {
        QString path;
        QByteArray bytes;
        QByteArray etag;
        QByteArray lastModified;
    };
    // Signs in as Mona, lists her books and takes the path of the first download_url. The host is
    // dropped, so send() resolves the path against m_base. The whole package is then fetched,
    // keeping its validators for the If-Range rows.
    Package firstPackage() {
        const QByteArray token =
            signIn(QStringLiteral("mona@tallowmere.test"), QStringLiteral("Mona@12345"));
        const QJsonArray books =
            send("GET", QStringLiteral("/api/my-books"), {}, {{"Authorization", "Bearer " + token}})
                .json()["data"]
                .toArray();
        Package package;
        package.path = QUrl(books.first()["download_url"].toString()).path();
        const Answer whole = send("GET", package.path);
        package.bytes = whole.body;
        package.etag = whole.headers.value("etag");
        package.lastModified = whole.headers.value("last-modified");
        return package;
    }

    std::unique_ptr<PlatformServerFixture> m_server;
    QUrl m_base; // the server that send() talks to
    QNetworkAccessManager m_network;

private slots:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
        QVERIFY(m_server->port() > 0);
        m_base = m_server->baseUrl();
    }

    // Clears faults and restores the seed accounts, codes and tokens before each test, so a
    // changed password or a redeemed code from one test does not leak into the next.
    void init() { QVERIFY(m_server->reset()); }

    void cleanupTestCase() {
        m_server->stop();
        QVERIFY(!m_server->isRunning());
    }

    // Each HEAD gets a 200 except the missing package; only the package and the 404 error body
    // announce a length.
    void headAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasLength");
        QTest::newRow("base url") << "/" << 200 << false;
        QTest::newRow("private api path") << "/api/my-books" << 200 << false;
        QTest::newRow("unknown path") << "/no/such/thing" << 200 << false;
        QTest::newRow("package") << "/files/packages/1.zip" << 200 << true;
        QTest::newRow("missing package")
            << "/files/packages/4.zip" << 404 << true; // the error body's length
    }
    void headAnswers() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(bool, hasLength);
        const Answer answer = send("HEAD", path);
        QCOMPARE(answer.status, status);
        QVERIFY(answer.body.isEmpty());
        // A missing content-length header converts to 0, so it counts the same as "no length".
        QCOMPARE(answer.headers.value("content-length").toLongLong() > 0, hasLength);
    }

    // The request always says "student"; the teacher row checks that the answer carries the
    // account's real type. The second row shows that the login is trimmed and matched without
    // regard to case.
    void signIn_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        QTest::newRow("by e-mail") << "mona@tallowmere.test"
                                   << "Mona@12345" << 200 << "student";
        QTest::newRow("by user name, other case") << "  MONA.Adel "
                                                  << "Mona@12345" << 200 << "student";
        QTest::newRow("teacher keeps real type") << "sara.teacher"
                                                 << "Sara@12345" << 200 << "teacher";
        QTest::newRow("wrong password") << "mona.adel"
                                        << "mona@12345" << 401 << "";
        QTest::newRow("unknown account") << "nobody@tallowmere.test"
                                         << "Mona@12345" << 401 << "";
    }
    void signIn() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, type);
        const Answer answer = post(QStringLiteral("/api/auth/login"),
                                   {{"login", login}, {"password", password}, {"type", "student"}});
        QCOMPARE(answer.status, status);
        const QJsonObject body = answer.json();
        if (status != 200) {
            // toBool(true) defaults to true, so an answer with no "status" field fails this check
            // instead of passing it.
            QCOMPARE(body["status"].toBool(true), false);
            QCOMPARE(body["message"].toString(), QStringLiteral("Invalid credentials"));
            return;
        }
        const QJsonObject data = body["data"].toObject();
        QVERIFY(data["token"].toString().size() >= 32);
        const QJsonObject user = data["user"].toObject();
        QCOMPARE(user["type"].toString(), type);
        QVERIFY(user["id"].isDouble());
        QVERIFY(!user["email"].toString().isEmpty());
        QVERIFY(!user["school"].toObject()["name"].toString().isEmpty());
        QVERIFY(user["country_id"].isDouble());
    }

    void myBooksNeedsALiveToken() {
        const QByteArray token = signIn(QStringLiteral("mona.adel"), QStringLiteral("Mona@12345"));
        const QList<QPair<QByteArray, QByteArray>> auth{{"Authorization", "Bearer " + token}};
        const Answer answer = send("GET", QStringLiteral("/api/my-books"), {}, auth);
        QCOMPARE(answer.status, 200);
        const QJsonArray books = answer.json()["data"].toArray();
        // Books are indexed by id, so the checks below do not depend on the order of the list.
        QVERIFY(books.size() >= 4);
        QHash<int, QJsonObject> byId;
        for (const QJsonValue& book : books) {
            byId.insert(book["id"].toInt(), book.toObject());
        }
        QVERIFY(byId[1]["download_url"].toString().contains(QStringLiteral("/files/packages/")));
        QVERIFY(byId[1]["cover_url"].toString().contains(QStringLiteral("/files/covers/")));
        QVERIFY(!byId[1]["content_version"].toString().isEmpty());
        QVERIFY(!byId[1]["title"].toObject()["ar"].toString().isEmpty());
        // Book 3 has no offline package and book 4 lists a URL whose file is missing, hence the
        // 404.
        QVERIFY(byId[3]["download_url"].isNull()); // the book without an offline package
        QCOMPARE(send("GET", QUrl(byId[4]["download_url"].toString()).path()).status, 404);
        // The first four bytes must be the PNG file signature.
        QCOMPARE(send("GET", QUrl(byId[1]["cover_url"].toString()).path()).body.left(4),
                 QByteArray("\x89PNG"));

        const Answer anonymous = send("GET", QStringLiteral("/api/my-books"));
        QCOMPARE(anonymous.status, 401);
        QCOMPARE(anonymous.json()["message"].toString(), QStringLiteral("Unauthenticated."));

        // After logout the same token is refused, so the server really invalidates it.
        QCOMPARE(post(QStringLiteral("/api/auth/logout"), {}, token).status, 200);
        QCOMPARE(send("GET", QStringLiteral("/api/my-books"), {}, auth).status, 401);
    }

    // Redemption trims the code and ignores its case: " tmb-engl-5555 " unlocks book 5, and
    // "TMB-ENGL-5555" afterwards counts as the same, already used, code.
    void redeemUnlocksOnce() {
        const QByteArray token =
            signIn(QStringLiteral("omar.hassan"), QStringLiteral("Omar@12345"));
        const Answer unknown =
            post(QStringLiteral("/api/book-codes/redeem"), {{"code", "NOPE"}}, token);
        QCOMPARE(unknown.status, 422);
        QVERIFY(
            unknown.json()["message"].toString().contains(QStringLiteral("Invalid access code")));

        const Answer redeemed =
            post(QStringLiteral("/api/book-codes/redeem"), {{"code", " tmb-engl-5555 "}}, token);
        QCOMPARE(redeemed.status, 200);
        QCOMPARE(redeemed.json()["data"].toObject()["id"].toInt(), 5);
        const QJsonArray books =
            send("GET", QStringLiteral("/api/my-books"), {}, {{"Authorization", "Bearer " + token}})
                .json()["data"]
                .toArray();
        QVERIFY(std::any_of(books.begin(), books.end(),
                            [](const QJsonValue& book) { return book["id"].toInt() == 5; }));

        const Answer again =
            post(QStringLiteral("/api/book-codes/redeem"), {{"code", "TMB-ENGL-5555"}}, token);
        QCOMPARE(again.status, 422);
        QVERIFY(again.json()["message"].toString().contains(QStringLiteral("already been used")));
    }

    // ranges() fills in the placeholders from the real package. For a 5000-byte package,
    // "bytes=-50" expects "bytes 4950-4999/5000", since {last} is size-1 and {size-50} is size-50.
    void ranges_data() {
        QTest::addColumn<QByteArray>("range");   // "{size}" stands for the package size
        QTest::addColumn<QByteArray>("ifRange"); // "{etag}" / "{date}" stand for the validators
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("closed range")
            << QByteArray("bytes=10-19") << QByteArray() << 206 << QByteArray("bytes 10-19/{size}");
        QTest::newRow("open range") << QByteArray("bytes=100-") << QByteArray() << 206
                                    << QByteArray("bytes 100-{last}/{size}");
        QTest::newRow("suffix") << QByteArray("bytes=-50") << QByteArray() << 206
                                << QByteArray("bytes {size-50}-{last}/{size}");
        QTest::newRow("end past the size is cut") << QByteArray("bytes=0-999999999") << QByteArray()
                                                  << 206 << QByteArray("bytes 0-{last}/{size}");
        QTest::newRow("matching entity tag") << QByteArray("bytes=100-") << QByteArray("{etag}")
                                             << 206 << QByteArray("bytes 100-{last}/{size}");
        QTest::newRow("matching date") << QByteArray("bytes=100-") << QByteArray("{date}") << 206
                                       << QByteArray("bytes 100-{last}/{size}");
        // An If-Range that does not match sends the whole file with 200 and no Content-Range; the
        // empty expected value expands to an empty header.
        QTest::newRow("stale entity tag")
            << QByteArray("bytes=100-") << QByteArray("\"old-version\"") << 200 << QByteArray();
        // Weak validators are never used for ranges, so prefixing the strong tag with W/ also
        // falls back to the full body.
        QTest::newRow("weak tag never matches")
            << QByteArray("bytes=100-") << QByteArray("W/{etag}") << 200 << QByteArray();
        QTest::newRow("start past the end")
            << QByteArray("bytes={size}-") << QByteArray() << 416 << QByteArray("bytes */{size}");
        // A multi-range request is served as the full file and not split into parts.
        QTest::newRow("several ranges ignored")
            << QByteArray("bytes=0-1,5-6") << QByteArray() << 200 << QByteArray();
    }
    void ranges() {
        QFETCH(QByteArray, range);
        QFETCH(QByteArray, ifRange);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        const Package package = firstPackage();
        const qsizetype size = package.bytes.size();
        // Every range row, such as 100- or the last 50 bytes, needs the package to be larger than
        // the bytes it asks for.
        QVERIFY(size > 1000);
        QVERIFY(package.etag.startsWith('"'));
        // The text is taken by value, so each call expands its own copy and the fetched data stays
        // unchanged.
        const auto expand = [&](QByteArray text) {
            return text.replace("{size-50}", QByteArray::number(size - 50))
                .replace("{size}", QByteArray::number(size))
                .replace("{last}", QByteArray::number(size - 1))
                .replace("{etag}", package.etag)
                .replace("{date}", package.lastModified);
        };
        QList<QPair<QByteArray, QByteArray>> headers{{"Range", expand(range)}};
        if (!ifRange.isEmpty()) {
            headers.append({"If-Range", expand(ifRange)});
        }
        const Answer answer = send("GET", package.path, {}, headers);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.headers.value("content-range"), expand(contentRange));
        if (status == 200) {
            QCOMPARE(answer.body, package.bytes);
        } else if (status == 206) {
            // For "bytes 10-19/5000", mid(6) drops "bytes ", the part before '/' is "10-19", and
            // the body must equal package.mid(10, 10).
            const QList<QByteArray> bounds =
                answer.headers.value("content-range").mid(6).split('/').first().split('-');
            const qsizetype first = bounds[0].toLongLong();
            QCOMPARE(answer.body, package.bytes.mid(first, bounds[1].toLongLong() - first + 1));
        }
    }

    // Writes the package to a file because zip_open takes a path; ZIP_CHECKCONS makes libzip check
    // that the archive is consistent.
    void packageIsAZipWhoseIndexReportsPages() {
        const Package package = firstPackage();
        // The package must start with the zip local file header signature.
        QVERIFY(package.bytes.startsWith("PK\x03\x04"));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("book.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(package.bytes);
        file.close();
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(file.fileName()).constData(),
                                  ZIP_RDONLY | ZIP_CHECKCONS, &error);
        QVERIFY2(archive, "libzip could not open the package");
        zip_stat_t stat;
        zip_stat_init(&stat);
        const bool hasIndex = zip_stat(archive, "index.html", 0, &stat) == 0;
        // The buffer has the entry's size, or is empty when index.html is missing.
        QByteArray index(static_cast<qsizetype>(hasIndex ? stat.size : 0), '\0');
        if (hasIndex) {
            zip_file_t* entry = zip_fopen(archive, "index.html", 0);
            zip_fread(entry, index.data(), stat.size);
            zip_fclose(entry);
        }
        const bool hasSecondPage = zip_name_locate(archive, "p2.html", 0) >= 0;
        const bool hasStyle = zip_name_locate(archive, "css/book.css", 0) >= 0;
        // The archive is closed before any check, because a failing QVERIFY returns at once and
        // would leave it open.
        zip_close(archive);
        QVERIFY(hasIndex);
        QVERIFY(hasSecondPage);
        QVERIFY(hasStyle);
        // The index must hold the page-reporting script that the reader talks to.
        QVERIFY(index.contains("window.chrome.webview.postMessage"));
        QVERIFY(index.contains("type: 'page', current: current, total: total"));
        QVERIFY(index.contains("window.readerGoToPage = function"));
    }

    // A drop_after fault cuts the body after 100 bytes, once. The headers still announce the full
    // length, so the client sees a truncated transfer as an error.
    void dropAfterClosesEarlyOnce() {
        const Package package = firstPackage();
        QVERIFY(m_server->setFault(QStringLiteral("GET"), package.path,
                                   {{"type", "drop_after"}, {"bytes", 100}, {"times", 1}}));
        const Answer cut = send("GET", package.path);
        QVERIFY(cut.error != QNetworkReply::NoError);
        QVERIFY(cut.body.size() <= 100);
        QCOMPARE(cut.headers.value("content-length").toLongLong(), package.bytes.size());
        // The one allowed use is spent, so a second GET returns the whole package.
        QCOMPARE(send("GET", package.path).body, package.bytes); // "times" used up
    }

    // Each row pairs a fault kind with its status and a piece of the body it must produce; "delay"
    // only slows the normal answer down.
    void faultsReplaceAnswers_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bodyPart");
        QTest::newRow("status false")
            << QJsonObject{{"type", "status_false"}, {"message", "Maintenance"}} << 200
            << QByteArray(R"({"status":false,"message":"Maintenance"})");
        QTest::newRow("exact answer") << QJsonObject{{"type", "respond"},
                                                     {"status", 503},
                                                     {"body", "down"},
                                                     {"content_type", "text/plain"}}
                                      << 503 << QByteArray("down");
        QTest::newRow("bare shape")
            << QJsonObject{{"type", "shape"}, {"variant", "bare"}} << 200
            << QByteArray("{\"app_version\":\"") + BuildInfo::version() + '"';
        QTest::newRow("camel case shape")
            << QJsonObject{{"type", "shape"}, {"variant", "camel_case"}} << 200
            << QByteArray("\"appVersion\":\"") + BuildInfo::version() + '"';
        QTest::newRow("delay") << QJsonObject{{"type", "delay"}, {"ms", 20}} << 200
                               << QByteArray("\"app_version\":\"") + BuildInfo::version() + '"';
        QTest::newRow("html page")
            << QJsonObject{{"type", "html"}} << 200 << QByteArray("<!DOCTYPE html>");
    }
    void faultsReplaceAnswers() {
        QFETCH(QJsonObject, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, bodyPart);
        // The fault is set, checked, and then cleared with an empty object; the last check proves
        // the normal settings answer comes back.
        QVERIFY(m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/settings"), fault));
        const Answer answer = send("GET", QStringLiteral("/api/settings"));
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.body.contains(bodyPart), answer.body.constData());
        QVERIFY(m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/settings"), {}));
        QCOMPARE(send("GET", QStringLiteral("/api/settings"))
                     .json()["data"]
                     .toObject()["app_version"]
                     .toString(),
                 QString::fromUtf8(BuildInfo::version()));
    }

    // The client built beside the server sees its own version, so nothing prompts for an update
    // unless a test (or the run command) asks for a newer one.
    void publishedVersion() {
        // Each call fetches the settings again, so every check sees the server's current state.
        const auto published = [this] {
            return send("GET", QStringLiteral("/api/settings")).json()["data"].toObject();
        };
        QCOMPARE(published()["app_version"].toString(), QString::fromUtf8(BuildInfo::version()));
        QVERIFY(published()["download_link"].toString().startsWith(QStringLiteral("https://")));

        // A null download_link is published as null, not as a missing or empty value.
        QVERIFY(m_server->setSettings({{"app_version", "9.1.0"}, {"download_link", QJsonValue()}}));
        QCOMPARE(published()["app_version"].toString(), QStringLiteral("9.1.0"));
        QVERIFY(published()["download_link"].isNull());
        // A shape fault keeps the changed data: the camel-case answer still reports "9.1.0".
        QVERIFY(m_server->setFault(QStringLiteral("GET"), QStringLiteral("/api/settings"),
                                   {{"type", "shape"}, {"variant", "camel_case"}, {"times", 1}}));
        QCOMPARE(published()["appVersion"].toString(), QStringLiteral("9.1.0"));
        QVERIFY(m_server->reset());
        QCOMPARE(published()["app_version"].toString(), QString::fromUtf8(BuildInfo::version()));

        // A second server started with --newer-version. m_base points at it for a single request
        // and is restored before the next check, so a failing check cannot leave later requests
        // aimed at the wrong server.
        PlatformServerFixture newer({QStringLiteral("--newer-version")});
        QVERIFY(newer.isRunning());
        m_base = newer.baseUrl();
        const QString newerVersion = published()["app_version"].toString();
        m_base = m_server->baseUrl();
        QVERIFY2(SemanticVersion::isApiNewer(newerVersion, QString::fromUtf8(BuildInfo::version())),
                 qPrintable(newerVersion));
    }

    // The method "*" and the trailing "*" of the path make the fault match any method on paths
    // starting with /api/count.
    void closeFaultAndStartupOptions() {
        // No "times": a client resends a GET whose reused connection closed, once.
        QVERIFY(m_server->setFault(QStringLiteral("*"), QStringLiteral("/api/count*"),
                                   {{"type", "close"}}));
        const Answer closed = send("GET", QStringLiteral("/api/countries"));
        // The connection closes without an HTTP answer, so no status is recorded.
        QCOMPARE(closed.status, 0);
        QVERIFY(closed.error != QNetworkReply::NoError);
        QVERIFY(m_server->setFault(QStringLiteral("*"), QStringLiteral("/api/count*"), {}));
        QCOMPARE(send("GET", QStringLiteral("/api/countries")).status, 200);

        // A second server with a fault and a fixed code from the command line.
        PlatformServerFixture other(
            {QStringLiteral("--fault"),
             QStringLiteral(R"(GET:/api/settings={"type":"status_false","message":"Down"})"),
             QStringLiteral("--fixed-code"), QStringLiteral("424242")});
        // The second server gets its own port, since both start with --port 0.
        QVERIFY(other.isRunning());
        QVERIFY(other.port() != m_server->port());
        // Both requests go to the second server and m_base is restored before any check, so a
        // failing check cannot leave it changed.
        m_base = other.baseUrl();
        const Answer settings = send("GET", QStringLiteral("/api/settings"));
        const Answer resend =
            post(QStringLiteral("/api/auth/resend-code"), {{"email", "karim@tallowmere.test"}});
        m_base = m_server->baseUrl();
        QCOMPARE(settings.json()["message"].toString(), QStringLiteral("Down"));
        QCOMPARE(resend.status, 200);
        // lastMailCode lower-cases the address, so the upper-case lookup finds the code the
        // fixed-code option set.
        QCOMPARE(other.lastMailCode(QStringLiteral("KARIM@tallowmere.test")),
                 QStringLiteral("424242"));
    }

    void badInputGetsCleanErrors() {
        const Answer malformed = send("POST", QStringLiteral("/api/auth/login"), "{\"login\": ");
        QCOMPARE(malformed.status, 400);
        QCOMPARE(malformed.json()["status"].toBool(true), false);
        QVERIFY(!malformed.json()["message"].toString().isEmpty());

        const Answer unknown = send("GET", QStringLiteral("/api/no-such-endpoint"));
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.json()["status"].toBool(true), false);

        const Answer missingFields = post(QStringLiteral("/api/auth/login"), {});
        QCOMPARE(missingFields.status, 422);
        QVERIFY(missingFields.json()["errors"].toObject().contains(QStringLiteral("login")));

        const int port = m_server->port();
        // The declared 5,000,000-byte body is refused with 413 even though only one byte follows
        // the headers.
        QVERIFY(
            rawExchange(port, "POST /api/auth/login HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n{")
                .startsWith("HTTP/1.1 413"));
        // A single 70,000-byte header line gets 431.
        QVERIFY(rawExchange(port, "GET / HTTP/1.1\r\nX-Big: " + QByteArray(70000, 'a') + "\r\n\r\n")
                    .startsWith("HTTP/1.1 431"));
        QVERIFY(rawExchange(port, "NONSENSE\r\n\r\n").startsWith("HTTP/1.1 400"));
        // Climbing out of the packages folder with ".." is answered 404 and serves nothing from
        // outside it.
        QVERIFY(
            rawExchange(
                port, "GET /files/packages/../../etc/passwd HTTP/1.1\r\nConnection: close\r\n\r\n")
                .startsWith("HTTP/1.1 404"));
        // Two pipelined requests on one connection both get answers, in order.
        const QByteArray pipelined =
            rawExchange(port, "GET /api/settings HTTP/1.1\r\n\r\nGET /api/countries "
                              "HTTP/1.1\r\nConnection: close\r\n\r\n");
        QCOMPARE(pipelined.count("HTTP/1.1 200"), 2);
        // The settings answer must come before the countries list, which contains "Egypt".
        QVERIFY(pipelined.indexOf("app_version") < pipelined.indexOf("Egypt"));

        // After all the bad input, the server still answers normal requests.
        QCOMPARE(send("GET", QStringLiteral("/api/settings")).status, 200);
    }

    // An unverified account is refused with 403 until it is verified with a code mailed to its
    // address.
    void unverifiedAccountVerifiesWithMailedCode() {
        const QJsonObject credentials{
            {"login", "karim.new"}, {"password", "Karim@12345"}, {"type", "student"}};
        const Answer refused = post(QStringLiteral("/api/auth/login"), credentials);
        QCOMPARE(refused.status, 403);
        QVERIFY(
            refused.json()["message"].toString().toLower().contains(QStringLiteral("inactive")));

        // Codes are requested and checked by e-mail address only, never by user name.
        QCOMPARE(post(QStringLiteral("/api/auth/resend-code"), {{"email", "karim.new"}}).status,
                 422);
        // The resend by user name was refused, so no code was mailed; lastMailCode waits up to two
        // seconds before returning empty.
        QVERIFY(m_server->lastMailCode(QStringLiteral("karim@tallowmere.test")).isEmpty());
        QCOMPARE(post(QStringLiteral("/api/auth/resend-code"), {{"email", "karim@tallowmere.test"}})
                     .status,
                 200);
        const QString code = m_server->lastMailCode(QStringLiteral("karim@tallowmere.test"));
        QCOMPARE(code.size(), 6);
        // A six-digit code that differs from the real one, whatever code was mailed.
        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        QCOMPARE(post(QStringLiteral("/api/auth/verify"),
                      {{"otp", wrong}, {"email", "karim@tallowmere.test"}})
                     .status,
                 422);
        // The right code is still refused when it is sent with the user name in place of the
        // address.
        QCOMPARE(post(QStringLiteral("/api/auth/verify"), {{"otp", code}, {"email", "karim.new"}})
                     .status,
                 422);
        const Answer verified = post(QStringLiteral("/api/auth/verify"),
                                     {{"otp", code}, {"email", "karim@tallowmere.test"}});
        QCOMPARE(verified.status, 200);
        QVERIFY(!verified.json()["data"].toObject()["token"].toString().isEmpty());
        QCOMPARE(post(QStringLiteral("/api/auth/login"), credentials).status, 200);
    }

    // Registration with a code creates the account. The same form sent again fails on both the
    // e-mail and the user name. Omar's password is then reset with a mailed code and undone by
    // reset().
    void registrationAndPasswordResetUseMailedCodes() {
        const QJsonObject form{{"name", "Laila Samir"},
                               {"email", "laila@tallowmere.test"},
                               {"username", "laila.s"},
                               {"password", "Laila@12345"},
                               {"password_confirmation", "Laila@12345"},
                               {"type", "student"},
                               {"country_id", 1},
                               {"city_id", 1},
                               {"region_id", 1},
                               {"school_id", 1},
                               {"code", "TMB-REG1-0001"}};
        const Answer created = post(QStringLiteral("/api/auth/register"), form);
        QCOMPARE(created.status, 200);
        QCOMPARE(created.json()["data"].toObject()["user"].toObject()["username"].toString(),
                 QStringLiteral("laila.s"));
        const Answer duplicate = post(QStringLiteral("/api/auth/register"), form);
        QCOMPARE(duplicate.status, 422);
        QVERIFY(duplicate.json()["errors"].toObject().contains(QStringLiteral("email")));
        QVERIFY(duplicate.json()["errors"].toObject().contains(QStringLiteral("username")));

        QCOMPARE(
            post(QStringLiteral("/api/auth/forget-password"), {{"email", "omar@tallowmere.test"}})
                .status,
            200);
        const QString code = m_server->lastMailCode(QStringLiteral("omar@tallowmere.test"));
        QCOMPARE(post(QStringLiteral("/api/auth/verify-forget-password"),
                      {{"email", "omar@tallowmere.test"}, {"otp", code}})
                     .status,
                 200);
        QCOMPARE(post(QStringLiteral("/api/auth/new-password"),
                      {{"email", "omar@tallowmere.test"},
                       {"password", "Fresh@2024"},
                       {"password_confirmation", "Fresh@2024"}})
                     .status,
                 200);
        // The old password now gives no token, and the new one does.
        QVERIFY(signIn(QStringLiteral("omar.hassan"), QStringLiteral("Omar@12345")).isEmpty());
        QVERIFY(!signIn(QStringLiteral("omar.hassan"), QStringLiteral("Fresh@2024")).isEmpty());

        QVERIFY(m_server->reset()); // back to the seed password
        QVERIFY(!signIn(QStringLiteral("omar.hassan"), QStringLiteral("Omar@12345")).isEmpty());
    }
};

// No GUI application is made; the network manager and the nested event loops need only the core
// event loop.
QTEST_GUILESS_MAIN(TestPlatformServer)
#include "tst_platform_server.moc"
