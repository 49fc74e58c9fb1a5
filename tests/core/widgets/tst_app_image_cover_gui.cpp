#include "core/di/service_registry.h"
#include "core/network/http_client.h"
#include "core/services/covers/cover_cache_service.h"
#include "core/theme/kit_setup.h"
#include "core/utils/app_paths.h"
#include "core/widgets/picture_provider.h"
#include "support/gui_test_main.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// A cover server that counts requests: "/cover.png" is a small PNG, "/held.png" the same PNG
// once `release()` is called, anything else is 404.
class CoverServer : public QObject {
public:
    CoverServer() {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    [[nodiscard]] QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    [[nodiscard]] QByteArray png() const { return m_png; }
    void release() {
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_held)) {
            if (socket) {
                reply(socket, true);
            }
        }
        m_held.clear();
    }
    int requests = 0;

private:
    void answer(QTcpSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n")) {
            return;
        }
        ++requests;
        const bool held = pending.startsWith("GET /held.png ");
        const bool found = pending.startsWith("GET /cover.png ");
        pending.clear();
        if (held) {
            m_held.append(socket);
        } else {
            reply(socket, found);
        }
    }
    void reply(QTcpSocket* socket, bool found) {
        const QByteArray body = found ? m_png : QByteArray("missing");
        socket->write((found ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                             : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n") +
                      QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body);
    }

    QTcpServer m_server;
    QByteArray m_png;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_held;
};

const QByteArray scene = R"(
import QtQuick
import Tallowmere.Kit

Window {
    id: win
    width: 300
    height: 300
    visible: true
    property string userId
    property string bookId: "7"
    property url source
    property bool shown: false

    Loader {
        active: win.shown
        sourceComponent: AppImage {
            objectName: "cover"
            width: 90
            height: 120
            source: win.source
            cacheKey: win.bookId
            cacheUserId: win.userId
        }
    }
}
)";

} // namespace

// The image control with the cover cache: the device copy when there is one, the network
// address otherwise; no cache without a user id or without the service.
class TestAppImageCover : public QObject {
    Q_OBJECT

    std::unique_ptr<CoverServer> m_server;
    std::unique_ptr<QTemporaryDir> m_support;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;

    // Shows the image anew (as a card coming back into view would) and returns it.
    QQuickItem* show(const QString& userId, const QString& path) {
        m_window->setProperty("shown", false);
        m_window->setProperty("userId", userId);
        m_window->setProperty("source", QUrl(m_server->url(path)));
        m_window->setProperty("shown", true);
        return m_window->findChild<QQuickItem*>("cover");
    }
    static QString shownSource(QQuickItem* image) {
        return image->property("shownSource").toUrl().toString();
    }
    static QString placeholderIcon(QQuickItem* image) {
        auto* icon = image->findChild<QQuickItem*>("appImagePlaceholder");
        return icon ? icon->property("name").toString() : QString();
    }
    [[nodiscard]] QString cacheFile(const QString& userId, const QString& path) const {
        return CoverCacheService::cacheFileFor(userId, "7", m_server->url(path));
    }

private Q_SLOTS:
    void initTestCase() { KitSetup::loadFonts(); }

    void init() {
        m_server = std::make_unique<CoverServer>();
        m_support = std::make_unique<QTemporaryDir>();
        AppPaths::setApplicationSupportDirOverride(m_support->path());
        ServiceRegistry::instance().reset();
        ServiceRegistry::instance().registerLazySingleton<CoverCacheService>(
            [] { return std::make_shared<CoverCacheService>(HttpClients::raw()); });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        PictureProvider::installOn(*m_engine);
        m_engine->loadData(scene);
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup() {
        m_engine.reset();
        m_window = nullptr;
        ServiceRegistry::instance().reset();
        AppPaths::setApplicationSupportDirOverride({});
    }

    // First showing: fetched once into the user's cache and shown from the file; second
    // showing: from the file, without a request, also with the server gone.
    void showsTheCachedFileAndFetchesOnce() {
        QQuickItem* image = show("u1", "/cover.png");
        QTRY_COMPARE(shownSource(image),
                     QUrl::fromLocalFile(cacheFile("u1", "/cover.png")).toString());
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QFile file(cacheFile("u1", "/cover.png"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_server->png());
        const int fetches = m_server->requests;
        QVERIFY(fetches >= 1);

        const QString cached = QUrl::fromLocalFile(cacheFile("u1", "/cover.png")).toString();
        image = show("u1", "/cover.png");
        QCOMPARE(shownSource(image), cached);
        QTRY_COMPARE(image->property("status").toInt(), 1);
        QCOMPARE(m_server->requests, fetches);

        // Offline: the server is gone.
        const QUrl address(m_server->url("/cover.png"));
        m_server.reset();
        m_window->setProperty("shown", false);
        m_window->setProperty("shown", true);
        image = m_window->findChild<QQuickItem*>("cover");
        QCOMPARE(image->property("source").toUrl(), address);
        QCOMPARE(shownSource(image), cached);
        QTRY_COMPARE(image->property("status").toInt(), 1);
    }

    // A 404 leaves no file and the broken-image placeholder of the network image.
    void missingCoverShowsTheBrokenImage() {
        QQuickItem* image = show("u1", "/missing.png");
        QTRY_COMPARE(image->property("status").toInt(), 3); // Image.Error
        QCOMPARE(shownSource(image), m_server->url("/missing.png"));
        QCOMPARE(placeholderIcon(image), QStringLiteral("broken_image"));
        QVERIFY(!QFile::exists(cacheFile("u1", "/missing.png")));
    }

    // A cached file that does not decode gives way to the network image.
    void undecodableFileFallsBackToTheNetwork() {
        const QString path = cacheFile("u1", "/cover.png");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an image");
        file.close();
        QQuickItem* image = show("u1", "/cover.png");
        QTRY_COMPARE(shownSource(image), m_server->url("/cover.png"));
        QTRY_COMPARE(image->property("status").toInt(), 1);
    }

    // An answer that comes after the inputs changed, or after the image is gone, is dropped.
    void lateAnswerIsDropped() {
        QQuickItem* image = show("u1", "/held.png");
        QTRY_COMPARE(m_server->requests, 2); // the cache's fetch and the network image
        m_window->setProperty("userId", QString());
        QCOMPARE(shownSource(image), m_server->url("/held.png"));
        m_server->release();
        QTRY_VERIFY(QFile::exists(cacheFile("u1", "/held.png")));
        QTRY_COMPARE(image->property("status").toInt(), 1);
        QCOMPARE(shownSource(image), m_server->url("/held.png"));

        // Another user: that user's copy is fetched, and the image goes away meanwhile.
        m_window->setProperty("userId", QStringLiteral("u2"));
        QTRY_COMPARE(m_server->requests, 3);
        m_window->setProperty("shown", false);
        m_server->release();
        QTRY_VERIFY(
            QFile::exists(CoverCacheService::cacheFileFor("u2", "7", m_server->url("/held.png"))));
    }

    // A reused card is given its next book's id and address one after the other: the cache is
    // asked once, for the pair, and neither the cache nor the image goes to the network for the
    // earlier id with the new address.
    void idAndAddressChangedTogetherAskOnce() {
        for (const auto& [id, path] : {std::pair{"7", "/cover.png"}, std::pair{"8", "/held.png"}}) {
            const QString file =
                CoverCacheService::cacheFileFor("u1", QString::fromLatin1(id), m_server->url(path));
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(m_server->png());
        }
        QQuickItem* image = show("u1", "/cover.png");
        QTRY_COMPARE(image->property("status").toInt(), 1);
        QCOMPARE(shownSource(image), QUrl::fromLocalFile(cacheFile("u1", "/cover.png")).toString());

        m_window->setProperty("source", QUrl(m_server->url("/held.png")));
        m_window->setProperty("bookId", QStringLiteral("8"));
        const QString next = QUrl::fromLocalFile(CoverCacheService::cacheFileFor(
                                                     "u1", "8", m_server->url("/held.png")))
                                 .toString();
        QTRY_COMPARE(shownSource(image), next);
        QTRY_COMPARE(image->property("status").toInt(), 1);
        QTest::qWait(50);
        QCOMPARE(m_server->requests, 0);
        QVERIFY(!QFile::exists(cacheFile("u1", "/held.png")));
    }

    // Without a user id, or without the service, the cache is never asked.
    void withoutUserOrServiceUsesTheNetwork_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("registered");
        QTest::newRow("no user id") << QString() << true;
        QTest::newRow("no cover cache") << QStringLiteral("u1") << false;
    }
    void withoutUserOrServiceUsesTheNetwork() {
        QFETCH(QString, userId);
        QFETCH(bool, registered);
        if (!registered) {
            ServiceRegistry::instance().reset();
        }
        QQuickItem* image = show(userId, "/cover.png");
        QCOMPARE(shownSource(image), m_server->url("/cover.png"));
        QTRY_COMPARE(image->property("status").toInt(), 1);
        QVERIFY(!QDir(m_support->path() + "/covers").exists());
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestAppImageCover)
#include "tst_app_image_cover_gui.moc"
