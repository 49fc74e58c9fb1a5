/*
 * Builds the application window over an in-memory store and, while the fixture sets up, marks the
 * current session expired before any screen exists. It then watches the expiry notice through a
 * spy on the ToastCenter singleton's requested signal. The test functions share one window,
 * session, coordinator and spy, and they run in declaration order. The first test sees the
 * start-up expiry. The second signs user 7 in and ends the session through repeated unauthorized
 * answers. The third repeats an expiry in Arabic. Each later test clears the spy before counting
 * its own toasts.
 */
#include "core/cubit/locale_cubit.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/current_session_service.h"
#include "core/services/session/session_expiry_coordinator.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/theme/toast_center.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "support/app_window_fixture.h"
#include "support/test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqml.h>

namespace {
const QString expiredEn = QStringLiteral("Your session has expired. Please sign in again.");
const QString expiredAr = QStringLiteral("انتهت جلستك. من فضلك سجّل الدخول مرة أخرى.");
} // namespace

// The expiry notice over the whole root, as the application builds it: shown once per expiry,
// whichever screen is up, including an expiry found before the first screen existed.
class TestSessionExpiryGate : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<SessionExpiryCoordinator> m_coordinator;
    std::unique_ptr<AppWindowFixture> m_app;
    AppRouter* m_router = nullptr;
    // Records every toast request. errorToasts reads the first argument as the toast's kind and
    // the second as its text.
    std::unique_ptr<QSignalSpy> m_toasts;
    QQuickWindow* m_window = nullptr;

    // The window's toast host: the item that has the toast properties.
    static QQuickItem* findToastHost(QQuickItem* item) {
        // A missing property gives an invalid QVariant, so only an item declaring both properties
        // matches. The search is depth first and returns the first match.
        if (item->property("currentMessage").isValid() && item->property("shown").isValid()) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findToastHost(child)) {
                return found;
            }
        }
        return nullptr;
    }
    [[nodiscard]] QStringList errorToasts() const {
        QStringList messages;
        for (const auto& call : *m_toasts) {
            if (call.at(0).toString() == QStringLiteral("error")) {
                messages << call.at(1).toString();
            }
        }
        return messages;
    }
    // Several passes let signals that earlier handlers queued be delivered before any toasts are
    // counted.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // The store is seeded with a reading position under the older key, which the second test
        // expects to find moved to user 7.
        m_storage = std::make_shared<InMemoryLocalStorageService>(
            QHash<QString, QString>{{"reader_progress_4", "{}"}});
        ServiceLocatorOptions options;
        options.openLocalStorage = AppWindowFixture::inMemoryStore(m_storage);
        // The callback builds the coordinator and raises the expiry while the fixture sets up,
        // before the window is waited for below.
        m_app = std::make_unique<AppWindowFixture>(std::move(options), [this] {
            m_session = ServiceRegistry::instance().get<CurrentSessionService>();
            // An ending over in-memory stores, with the application's session service.
            m_local = std::make_shared<AuthLocalDatasource>(
                m_storage, std::make_shared<InMemorySecureTokenStorage>());
            m_coordinator =
                std::make_shared<SessionExpiryCoordinator>(m_local, m_session, m_storage);
            // Start-up found a remembered session past its lifetime.
            m_session->expire();
        });
        QVERIFY(m_app->isReady());
        m_router = m_app->router();
        m_window = m_app->window();
        // Looks up the Toasts singleton registered for module version 1.0 and takes the engine's
        // own instance, so the spy watches the object the QML posts to.
        const int toastsType = qmlTypeId("Tallowmere.Kit", 1, 0, "Toasts");
        auto* toasts = m_app->engine()->singletonInstance<ToastCenter*>(toastsType);
        QVERIFY(toasts);
        m_toasts = std::make_unique<QSignalSpy>(toasts, &ToastCenter::requested);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() {
        m_toasts.reset();
        m_app.reset();
        m_coordinator.reset();
    }

    void expiryFoundAtStartUpIsShownOnce() {
        // The toast arrives through the event loop, so QTRY_COMPARE waits for it.
        QTRY_COMPARE(errorToasts(), QStringList{expiredEn});
        // Once the notice is up, the session's expired flag reads false again.
        QVERIFY(!m_session->sessionExpired());
        QQuickItem* host = findToastHost(m_window->contentItem());
        QVERIFY(host);
        QVERIFY(host->property("shown").toBool());
        QCOMPARE(host->property("currentMessage").toString(), expiredEn);
        // With TALLOWMERE_SCREENSHOTS=<folder>, keeps a picture of the notice for a developer.
        if (const QString folder = qEnvironmentVariable("TALLOWMERE_SCREENSHOTS");
            !folder.isEmpty()) {
            // Gives the notice time to be drawn before the window is grabbed.
            QTest::qWait(400);
            m_window->grabWindow().save(folder + QStringLiteral("/session_expired_en_light.png"));
        }
        // The routed content is inside the gate and still shown.
        QQuickItem* gate = m_app->findItem(QStringLiteral("sessionExpiryGate"));
        QVERIFY(gate);
        QVERIFY(!gate->childItems().isEmpty());

        // Unrelated session changes show nothing more.
        m_session->setCurrentAccount(UserAccountEntity{.id = QStringLiteral("7")});
        m_session->clear();
        settle();
        // Still only the single start-up notice.
        QCOMPARE(errorToasts().size(), 1);
    }

    void unauthorizedAnswersTogetherShowOneNotice() {
        // Saves a remembered session for user 7, so the ending has a stored session and position
        // to act on.
        runTask(m_local->saveSession(
            true, "token-7", UserAccountModel(UserAccountEntity{.id = QStringLiteral("7")})));
        m_session->setCurrentAccount(UserAccountEntity{.id = QStringLiteral("7")});
        // Signing in routes to the home screen, which gives the ending a screen to leave.
        QTRY_COMPARE(m_router->location(), QStringLiteral("/home"));
        // Drops any toasts raised while signing in.
        m_toasts->clear();

        // Three answers in a row stand for requests that fail together. The route is checked right
        // after them without waiting, so the move to the welcome screen has already happened by
        // then.
        m_coordinator->handleUnauthorized();
        m_coordinator->handleUnauthorized();
        m_coordinator->handleUnauthorized();
        QCOMPARE(m_router->location(), QStringLiteral("/welcome"));
        QTRY_COMPARE(errorToasts(), QStringList{expiredEn});
        settle();
        // After events settle there is still exactly one notice.
        QCOMPARE(errorToasts().size(), 1);
        // The position saved before positions were kept per user went to the first user who
        // signed in, and the ending keeps it.
        QVERIFY(!m_storage->getString("reader_progress_4").has_value());
        QCOMPARE(m_storage->getString("reader_position_7_4"), QStringLiteral("{}"));
    }

    void noticeFollowsTheChosenLanguage() {
        auto locale = ServiceRegistry::instance().get<LocaleCubit>();
        // Switches the shared locale to Arabic. The account is set again below because the
        // previous test ended the session.
        runTask(locale->setLocale(SupportedLocale::ar));
        m_session->setCurrentAccount(UserAccountEntity{.id = QStringLiteral("7")});
        m_toasts->clear();
        runTask(m_coordinator->handleLocalExpiry());
        QTRY_COMPARE(errorToasts(), QStringList{expiredAr});
        // Restores English so the locale does not carry over.
        runTask(locale->setLocale(SupportedLocale::en));
    }
};

QTEST_MAIN(TestSessionExpiryGate)
#include "tst_session_expiry_gate_gui.moc"
