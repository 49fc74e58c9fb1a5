#include "core/di/service_locator.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/theme/kit_setup.h"
#include "core/utils/window_setup.h"
#include "support/test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

// The whole root, as the application builds it, over an in-memory store.
class TestAppShell : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<AppRouter> m_router;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;

    QQuickItem* findItem(const char* name) const {
        return m_window->contentItem()->findChild<QQuickItem*>(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase() {
        KitSetup::loadFonts();
        m_storage = std::make_shared<InMemoryLocalStorageService>(
            QHash<QString, QString>{{"tallowmere.settings.locale", "ar"}});
        auto storage = m_storage;
        ServiceLocatorOptions options;
        options.openLocalStorage = [storage]() -> QCoro::Task<std::shared_ptr<LocalStorageService>> {
            co_return storage;
        };
        runTask(setupServiceLocator(options));
        auto& registry = ServiceRegistry::instance();
        m_router = std::make_shared<AppRouter>(registry.get<CurrentSessionService>().get());
        registry.registerSingleton<AppRouter>(m_router);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/app/Main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        configureMainWindow(m_window);
    }

    void cleanupTestCase() {
        m_engine.reset();
        ServiceRegistry::instance().reset();
    }

    void windowIsSizedAndTitled() {
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(m_window->size(), QSize(1280, 800));
        QCOMPARE(m_window->minimumSize(), QSize(1024, 720));
        QCOMPARE(m_window->title(), QStringLiteral("Tallowmere Books LMS"));
    }

    void splashLeadsToWelcomeAfterItsDelay() {
        QCOMPARE(m_router->location(), QStringLiteral("/splash"));
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/welcome"), 5000);
    }

    void privatePathWhileSignedOutLandsOnWelcome() {
        m_router->go(QStringLiteral("/library"));
        QCOMPARE(m_router->location(), QStringLiteral("/welcome"));
    }

    void shellUsesRailFrom600AndDrawerBelow() {
        ServiceRegistry::instance().get<CurrentSessionService>()->setCurrentAccount(
            UserAccountEntity{.id = QStringLiteral("7")});
        QCOMPARE(m_router->location(), QStringLiteral("/home"));
        QQuickItem* shell = nullptr;
        QTRY_VERIFY((shell = findItem("appNavShell")) != nullptr);
        QQuickItem* rail = findItem("navigationRail");
        QQuickItem* appBar = findItem("shellAppBar");
        QVERIFY(rail && appBar);

        // The stored language is Arabic: the rail stands on the right.
        QVERIFY(m_window->property("rightToLeft").toBool());
        QTRY_VERIFY(rail->isVisible());
        QTRY_VERIFY(rail->mapToScene(QPointF(0, 0)).x() > m_window->width() / 2.0);

        shell->setWidth(600);
        QTRY_VERIFY(rail->isVisible());
        QVERIFY(!appBar->isVisible());
        shell->setWidth(599);
        QTRY_VERIFY(!rail->isVisible());
        QVERIFY(appBar->isVisible());

        // Signing out from a private screen returns to the welcome screen at once.
        ServiceRegistry::instance().get<CurrentSessionService>()->clear();
        QCOMPARE(m_router->location(), QStringLiteral("/welcome"));
    }
};

QTEST_MAIN(TestAppShell)
#include "tst_app_shell_gui.moc"
