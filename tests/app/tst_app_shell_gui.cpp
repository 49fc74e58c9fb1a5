/*
 * Tests the application's root window, built by the fixture over an in-memory store whose saved
 * locale is Arabic. The test functions run in the order they are declared and share one fixture
 * and router, so each begins where the one before left off: the splash moves on to welcome, a
 * private path is turned away, then a signed-in session reaches home and signs out again. The
 * fixture is released only after every test has run.
 */
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "support/app_window_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The whole root, as the application builds it, over an in-memory store holding Arabic.
class TestAppShell : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AppWindowFixture> m_app;

    [[nodiscard]] AppRouter* router() const { return m_app->router(); }

private Q_SLOTS:
    void initTestCase() {
        ServiceLocatorOptions options;
        // The locale key is seeded before the fixture starts, so the first screens are already
        // laid out right to left.
        options.openLocalStorage =
            AppWindowFixture::inMemoryStore(std::make_shared<InMemoryLocalStorageService>(
                QHash<QString, QString>{{"tallowmere.settings.locale", "ar"}}));
        m_app = std::make_unique<AppWindowFixture>(std::move(options));
        QVERIFY(m_app->isReady());
    }

    void cleanupTestCase() { m_app.reset(); }

    void windowIsSizedAndTitled() {
        QQuickWindow* window = m_app->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(window->minimumSize(), QSize(1024, 720));
        QCOMPARE(window->title(), QStringLiteral("Tallowmere Books LMS"));
    }

    void splashLeadsToWelcomeAfterItsDelay() {
        QCOMPARE(router()->location(), QStringLiteral("/splash"));
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QStringLiteral("/welcome"), 5000);
    }

    // No account is set yet, so the router answers the private path with the welcome screen.
    void privatePathWhileSignedOutLandsOnWelcome() {
        router()->go(QStringLiteral("/library"));
        QCOMPARE(router()->location(), QStringLiteral("/welcome"));
    }

    void shellUsesRailFrom600AndDrawerBelow() {
        auto session = ServiceRegistry::instance().get<CurrentSessionService>();
        // Setting an account is enough to move the router to /home, which is checked without
        // waiting.
        session->setCurrentAccount(UserAccountEntity{.id = QStringLiteral("7")});
        QCOMPARE(router()->location(), QStringLiteral("/home"));
        QQuickItem* shell = nullptr;
        QTRY_VERIFY((shell = m_app->findItem(QStringLiteral("appNavShell"))) != nullptr);
        QQuickItem* rail = m_app->findItem(QStringLiteral("navigationRail"));
        QQuickItem* appBar = m_app->findItem(QStringLiteral("shellAppBar"));
        QVERIFY(rail && appBar);

        // The stored language is Arabic: the rail stands on the right.
        QVERIFY(m_app->window()->property("rightToLeft").toBool());
        QTRY_VERIFY(rail->isVisible());
        // In a right-to-left layout the rail's left edge lies past the middle of the window.
        QTRY_VERIFY(rail->mapToScene(QPointF(0, 0)).x() > m_app->window()->width() / 2.0);
        m_app->saveScreenshots(QStringLiteral("home"), SupportedLocale::ar);

        // 600 is the narrowest width that keeps the rail; at 599 the app bar takes its place, and
        // layout settles later, hence the QTRY checks.
        shell->setWidth(600);
        QTRY_VERIFY(rail->isVisible());
        QVERIFY(!appBar->isVisible());
        shell->setWidth(599);
        QTRY_VERIFY(!rail->isVisible());
        QVERIFY(appBar->isVisible());

        // Signing out from a private screen returns to the welcome screen at once.
        session->clear();
        QCOMPARE(router()->location(), QStringLiteral("/welcome"));
    }
};

QTEST_MAIN(TestAppShell)
#include "tst_app_shell_gui.moc"
