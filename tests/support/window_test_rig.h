#pragma once

#include "core/di/service_locator.h"
#include "core/enums/user_role.h"
#include "support/app_window_fixture.h"
#include "support/platform_server_fixture.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class AppRouter;
class InMemoryLocalStorageService;
class QQuickWindow;

// An account of the local platform server's seed data.
struct SeededAccount {
    UserRole role = UserRole::student;
    QString login;
    QString password;
};

namespace SeededAccounts {
inline const SeededAccount mona{UserRole::student, QStringLiteral("mona.adel"),
                                QStringLiteral("Mona@12345")};
inline const SeededAccount omar{UserRole::student, QStringLiteral("omar.hassan"),
                                QStringLiteral("Omar@12345")};
inline const SeededAccount nour{UserRole::teacher, QStringLiteral("nour.teacher"),
                                QStringLiteral("Nour@12345")};
} // namespace SeededAccounts

// What every whole-window test sets up: the local platform server, a folder of its own for the
// application's files, an in-memory store (English unless told otherwise), the window talking to
// that server and, when asked, an account signed in before the window opens. Steps that fail
// return false after a warning saying which, so a test writes QVERIFY(rig.open(…)).
class WindowTestRig {
public:
    explicit WindowTestRig(QStringList serverArgs = {});
    ~WindowTestRig();
    WindowTestRig(const WindowTestRig&) = delete;
    WindowTestRig& operator=(const WindowTestRig&) = delete;

    [[nodiscard]] bool isServerRunning() const;
    [[nodiscard]] PlatformServerFixture& server() const { return *m_server; }

    // A new empty folder for the application's files (books, covers, logs), used from now on.
    [[nodiscard]] bool useFreshSupportDir();

    // An in-memory store holding `values`, with the interface language English unless they set
    // one.
    [[nodiscard]] static std::shared_ptr<InMemoryLocalStorageService>
    store(QHash<QString, QString> values = {});
    // The options the window starts with: `storage` (a fresh English store when null) and this
    // server's address. Tests add what they need (network, secrets) before open().
    [[nodiscard]] ServiceLocatorOptions
    options(std::shared_ptr<InMemoryLocalStorageService> storage = {}) const;

    // Opens the window. With an account, signs in as it once the registry is filled and before
    // the window exists; `beforeWindow` runs after that. Waits until the window is shown.
    [[nodiscard]] bool open(ServiceLocatorOptions options,
                            const std::optional<SeededAccount>& account = std::nullopt,
                            const std::function<void()>& beforeWindow = {});
    [[nodiscard]] bool open(const std::optional<SeededAccount>& account = std::nullopt) {
        return open(options(), account);
    }
    // Closes the window and empties the registry, as at the end of a run.
    void close();

    [[nodiscard]] AppWindowFixture* app() const { return m_app.get(); }
    [[nodiscard]] AppRouter* router() const;
    [[nodiscard]] QQuickWindow* window() const;

    // Signs in against the server the registry talks to and makes the account current.
    [[nodiscard]] static bool signIn(const SeededAccount& account);

private:
    std::unique_ptr<PlatformServerFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_supportDir;
    std::unique_ptr<AppWindowFixture> m_app;
};
