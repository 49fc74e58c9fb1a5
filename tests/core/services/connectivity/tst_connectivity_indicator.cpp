/*
 * Tests the ConnectivityIndicator QML chip and the ConnectivityStatus object that feeds it. Status
 * comes from a ConnectivityService over a fake OS source whose server probe always answers false,
 * so the fake's connection kinds alone decide. The chip takes its stream either from a provider
 * set on ConnectivityStatus or from a service registered in ServiceRegistry. cleanup clears the
 * engine, the provider and the registry, because the provider and the registry persist across
 * tests.
 */
#include "core/di/service_registry.h"
#include "core/network/timer_factory.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/widgets/connectivity_status.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

using Kind = NetworkStatusSource::ConnectionKind;

namespace {

// A server probe that finishes at once with unreachable.
QCoro::Task<bool> serverUnreachable() {
    co_return false;
}

// ManualTimerFactory timers fire only when advanced, and nothing here advances them, so the
// service never rechecks on its own.
std::shared_ptr<ConnectivityService> makeService(std::shared_ptr<FakeNetworkStatusSource> source) {
    return std::make_shared<ConnectivityService>(
        std::move(source), [] { return serverUnreachable(); },
        std::make_shared<ManualTimerFactory>());
}

QVariant evaluate(QObject* item, const QString& expression) {
    QQmlExpression expr(qmlContext(item), item, expression);
    return expr.evaluate();
}

} // namespace

class TestConnectivityIndicator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    void cleanup() {
        m_engine.reset();
        ConnectivityStatus::setStreamProvider({});
        ServiceRegistry::instance().reset();
    }

    void showsNothingUntilKnownThenFollowsStatus() {
        auto source = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        auto service = makeService(source);
        // The provider captures the shared service, which keeps it alive while the provider is
        // set.
        ConnectivityStatus::setStreamProvider([service] { return service->onStatusChanged(); });

        std::unique_ptr<QQuickItem> chip(create());
        QVERIFY(chip);
        // Until the first status arrives, the chip is hidden and has zero size, so it takes no
        // room in a layout.
        QVERIFY(!chip->isVisible());
        QCOMPARE(chip->width(), 0.0);
        QCOMPARE(chip->height(), 0.0);

        // The first status is delivered asynchronously, hence the retrying wait.
        QTRY_VERIFY(chip->isVisible());
        QVERIFY(chip->width() > 0);
        QVERIFY(chip->height() > 0);
        QCOMPARE(chip->property("text").toString(), QStringLiteral("Online"));
        QCOMPARE(chip->property("tone").value<QColor>(), QColor(QStringLiteral("#2E6A3D")));
        QCOMPARE(evaluate(chip.get(), QStringLiteral("Accessible.name")).toString(),
                 QStringLiteral("Connection status: Online"));

        // Offline is shown in the chip's muted colour rather than a fixed tone.
        source->change({Kind::none});
        QTRY_COMPARE(chip->property("text").toString(), QStringLiteral("Offline"));
        QCOMPARE(chip->property("tone").value<QColor>(),
                 chip->property("mutedColor").value<QColor>());

        // Texts and colours come from whoever places the chip.
        chip->setProperty("offlineText", QStringLiteral("غير متصل"));
        chip->setProperty("accessiblePrefix", QStringLiteral("حالة الاتصال: "));
        // The accessible name joins the prefix and the current status text, using the caller's
        // texts.
        QCOMPARE(evaluate(chip.get(), QStringLiteral("Accessible.name")).toString(),
                 QStringLiteral("حالة الاتصال: غير متصل"));
    }

    void takesItsStreamFromTheRegistry() {
        auto source = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::ethernet});
        // With no provider set, the chip finds the service through the registry.
        ServiceRegistry::instance().registerSingleton<ConnectivityService>(makeService(source));
        std::unique_ptr<QQuickItem> chip(create());
        QTRY_VERIFY(chip->isVisible());
        QCOMPARE(chip->property("online").toBool(), true);
    }

    void staysEmptyWithoutAService() {
        // A status with no stream stays unknown; it becomes known only after setStream delivers a
        // first value.
        ConnectivityStatus status;
        QVERIFY(!status.known());
        auto source = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::none});
        auto service = makeService(source);
        status.setStream(service->onStatusChanged());
        QTRY_VERIFY(status.known());
        QCOMPARE(status.online(), false);
    }

private:
    // Builds the chip from inline QML in this test's engine; the caller owns the result, and on
    // failure the errors are logged and null is returned.
    QQuickItem* create() {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Tallowmere.Kit\nConnectivityIndicator {}\n",
                          QUrl());
        QObject* object = component.create();
        if (object == nullptr) {
            qWarning() << component.errorString();
        }
        return qobject_cast<QQuickItem*>(object);
    }

    std::unique_ptr<QQmlEngine> m_engine;
};

QTEST_MAIN(TestConnectivityIndicator)
#include "tst_connectivity_indicator.moc"
