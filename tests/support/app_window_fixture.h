#pragma once

#include "core/cubit/theme_preference_repository.h"
#include "core/di/service_locator.h"
#include "core/localization/supported_locale.h"

#include <QString>

#include <functional>
#include <memory>

class AppRouter;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

// The whole application window as start-up builds it: the registry filled by the application's
// own set-up (in-memory stores unless the options say otherwise), the router and Main.qml.
class AppWindowFixture {
public:
    // `beforeWindow` runs after the registry is filled and before the window exists (for
    // example to expire a session found at start-up).
    explicit AppWindowFixture(ServiceLocatorOptions options = {},
                              const std::function<void()>& beforeWindow = {});
    ~AppWindowFixture();
    AppWindowFixture(const AppWindowFixture&) = delete;
    AppWindowFixture& operator=(const AppWindowFixture&) = delete;

    [[nodiscard]] bool isReady() const { return m_window != nullptr; }
    [[nodiscard]] QQuickWindow* window() const { return m_window; }
    [[nodiscard]] AppRouter* router() const { return m_router.get(); }
    [[nodiscard]] QQmlApplicationEngine* engine() const { return m_engine.get(); }

    // Finds an item by objectName through the visual tree (items made by a Repeater or a Loader
    // are not QObject children); with `visibleOnly`, hidden items are passed over.
    [[nodiscard]] QQuickItem* findItem(const QString& name, bool visibleOnly = false) const;
    // The controls on screen that a screen reader would announce without a name (buttons,
    // fields, boxes, links, menu items), as "objectName (class)": empty when all are named.
    [[nodiscard]] QStringList unnamedControls() const;
    // A keyboard user's walk: the items Tab gives the focus to, in order, from the current
    // focus until it comes back to the first one (at most `limit` presses).
    [[nodiscard]] QList<QQuickItem*> tabWalk(int limit = 150) const;
    // The controls on screen that a screen reader would announce as interactive but that the
    // walk never reaches, as "name (class)": empty when the keyboard reaches them all. With
    // `within`, only the controls inside that item count (an open dialog keeps the focus).
    [[nodiscard]] QStringList unreachableControls(const QList<QQuickItem*>& walk,
                                                  const QQuickItem* within = nullptr) const;
    // The layer popups and dialogs are shown in.
    [[nodiscard]] QQuickItem* overlay() const;
    // The QML errors and warnings reported since the window was made, one line each.
    [[nodiscard]] const QStringList& qmlErrors() const { return m_qmlErrors; }
    // Clicks the centre of an item once it lies inside the window.
    void click(QQuickItem* item) const;
    // Checks that the screen has no unnamed control and raised no QML error; then, with
    // TALLOWMERE_SCREENSHOTS=<folder>, saves the window in both languages and themes as
    // <name>_<lang>_<theme>.png and returns to the given language and theme.
    void saveScreenshots(const QString& name, SupportedLocale restoreLocale,
                         AppThemePreference restoreTheme = AppThemePreference::light) const;

    // An in-memory key-value store with these values, as an option for the set-up.
    static std::function<QCoro::Task<std::shared_ptr<LocalStorageService>>()>
    inMemoryStore(std::shared_ptr<LocalStorageService> store);

private:
    std::shared_ptr<AppRouter> m_router;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
    QStringList m_qmlErrors;
};
