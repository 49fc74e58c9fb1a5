/*
 * Sets up one whole-window test and tears it down again. The constructor starts the platform
 * server and points the application's file folder at a temporary directory. open() builds an
 * AppWindowFixture against that server, and the destructor closes the window before it clears the
 * folder override. open() first closes any window left from before, so a test may open several in
 * turn. Signing in runs inside the fixture's before-window callback, because that is where the
 * registry filled by the set-up, with its LoginUseCase, is already in place.
 */
#include "window_test_rig.h"

#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "support/test_support.h"

#include <QDebug>
#include <QQuickWindow>
#include <QTest>

WindowTestRig::WindowTestRig(QStringList serverArgs)
    : m_server(std::make_unique<PlatformServerFixture>(std::move(serverArgs))) {
    // The rig is still usable without its own folder, so this only warns and does not abort the
    // test.
    if (!useFreshSupportDir()) {
        qWarning() << "no temporary folder for the application's files";
    }
}

WindowTestRig::~WindowTestRig() {
    // The window is closed before the override is cleared and before the temporary folder in
    // m_supportDir goes away with the members, so the window never outlives its folder.
    close();
    AppPaths::setApplicationSupportDirOverride({});
}

bool WindowTestRig::isServerRunning() const {
    return m_server->isRunning();
}

bool WindowTestRig::useFreshSupportDir() {
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) {
        return false;
    }
    // The override is set before ownership moves; a QTemporaryDir held from an earlier call is
    // destroyed by the move, and its folder is removed with it.
    AppPaths::setApplicationSupportDirOverride(dir->path());
    m_supportDir = std::move(dir);
    return true;
}

std::shared_ptr<InMemoryLocalStorageService> WindowTestRig::store(QHash<QString, QString> values) {
    // A locale the caller set is kept and only a missing key gets "en": {} becomes {locale: "en"},
    // while {locale: "ar"} stays "ar".
    values.insert(QStringLiteral("tallowmere.settings.locale"),
                  values.value(QStringLiteral("tallowmere.settings.locale"), QStringLiteral("en")));
    return std::make_shared<InMemoryLocalStorageService>(std::move(values));
}

ServiceLocatorOptions
WindowTestRig::options(std::shared_ptr<InMemoryLocalStorageService> storage) const {
    ServiceLocatorOptions options;
    options.openLocalStorage = AppWindowFixture::inMemoryStore(storage ? storage : store());
    options.apiBaseUrl = m_server->baseUrl().toString();
    return options;
}

bool WindowTestRig::open(ServiceLocatorOptions options, const std::optional<SeededAccount>& account,
                         const std::function<void()>& beforeWindow) {
    if (!m_server->isRunning()) {
        qWarning() << "the local platform server is not running";
        return false;
    }
    close();
    // With no account there is nothing to sign in, so this starts true; with an account it stays
    // false unless signIn succeeds inside the callback.
    bool signedIn = !account.has_value();
    m_app = std::make_unique<AppWindowFixture>(std::move(options), [&] {
        if (account) {
            signedIn = signIn(*account);
        }
        if (beforeWindow) {
            beforeWindow();
        }
    });
    // A failed sign-in returns false even when the window opened; m_app stays alive until close()
    // or the next open().
    if (!signedIn) {
        return false;
    }
    if (!m_app->isReady()) {
        qWarning() << "the window did not open:" << m_app->qmlErrors();
        return false;
    }
    if (!QTest::qWaitForWindowExposed(m_app->window())) {
        qWarning() << "the window was not shown";
        return false;
    }
    return true;
}

void WindowTestRig::close() {
    m_app.reset();
}

AppRouter* WindowTestRig::router() const {
    return m_app ? m_app->router() : nullptr;
}

QQuickWindow* WindowTestRig::window() const {
    return m_app ? m_app->window() : nullptr;
}

bool WindowTestRig::signIn(const SeededAccount& account) {
    auto& registry = ServiceRegistry::instance();
    // runTask drives the login on a nested event loop and throws if it has not finished within its
    // 30-second limit.
    const auto signedIn = runTask(
        registry.get<LoginUseCase>()->call(account.role, account.login, account.password, true));
    if (!signedIn.isSuccess()) {
        qWarning() << "signing in as" << account.login << "failed:" << signedIn.failure().message();
        return false;
    }
    // The account becomes the current session in the registry, so the window that opens next finds
    // someone signed in.
    registry.get<CurrentSessionService>()->setCurrentAccount(signedIn.data());
    return true;
}
