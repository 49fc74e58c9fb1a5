/*
 * Starts the application's real main window over in-memory storage and gives tests helpers to find
 * and click items, walk the Tab order, and audit what a screen reader sees. The constructor fills
 * any missing storage options, sets up the service registry, registers a router, loads Main.qml
 * and forces its root to load at once. QML warnings are collected throughout, and saveScreenshots
 * fails on any of them or on any unnamed control. Only after those checks does saveScreenshots
 * photograph each locale and theme pair, and only if an environment variable names a folder. The
 * destructor drops the engine before it resets the registry.
 */
#include "app_window_fixture.h"

#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/platform/accessibility/password_field_accessible.h"
#include "core/router/app_router.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/theme/kit_setup.h"
#include "core/utils/window_setup.h"
#include "core/widgets/picture_provider.h"
#include "test_support.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <functional>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

namespace {

// Searches depth-first, checking a node before its children, and returns the first match. With
// visibleOnly set, an invisible item is not taken as a match, but its children are still searched.
QQuickItem* findIn(QQuickItem* item, const QString& name, bool visibleOnly) {
    if (item->objectName() == name && (!visibleOnly || item->isVisible())) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findIn(child, name, visibleOnly)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

std::function<QCoro::Task<std::shared_ptr<LocalStorageService>>()>
AppWindowFixture::inMemoryStore(std::shared_ptr<LocalStorageService> store) {
    // The same shared store is returned on every call, so each open of local storage sees the data
    // written earlier.
    return [store]() -> QCoro::Task<std::shared_ptr<LocalStorageService>> { co_return store; };
}

AppWindowFixture::AppWindowFixture(ServiceLocatorOptions options,
                                   const std::function<void()>& beforeWindow) {
    KitSetup::loadFonts();
    PasswordFieldAccessible::install();
    // Only missing options are filled, so a test that passes its own store or secure storage keeps
    // it.
    if (!options.openLocalStorage) {
        options.openLocalStorage = inMemoryStore(std::make_shared<InMemoryLocalStorageService>());
    }
    if (!options.secureStorage) {
        options.secureStorage = std::make_shared<InMemorySecureTokenStorage>();
    }
    // The registry must be set up before beforeWindow and the router, because both read from it.
    runTask(setupServiceLocator(std::move(options)));
    auto& registry = ServiceRegistry::instance();
    // Runs after services exist but before the window loads, so a test can adjust what the QML
    // will read on its first build.
    if (beforeWindow) {
        beforeWindow();
    }
    // The router is built on the current session service and registered as a singleton, so later
    // lookups get this same instance.
    m_router = std::make_shared<AppRouter>(registry.get<CurrentSessionService>().get());
    registry.registerSingleton<AppRouter>(m_router);

    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    PictureProvider::installOn(*m_engine);
    // Connected before the load, so errors raised while Main.qml is being built are caught as
    // well.
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(),
                     [this](const QList<QQmlError>& errors) {
                         for (const QQmlError& error : errors) {
                             m_qmlErrors << error.toString();
                         }
                     });
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/app/Main.qml")));
    // If loading failed, m_window stays null. findItem, tabWalk, overlay and saveScreenshots then
    // return empty or do nothing.
    if (m_engine->rootObjects().isEmpty()) {
        return;
    }
    // qobject_cast gives null if the root object is not a QQuickWindow.
    m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    if (m_window) {
        configureMainWindow(m_window);
        // The program loads the root after the first frame; tests have it at once.
        QMetaObject::invokeMethod(m_window, "loadRoot");
    }
}

AppWindowFixture::~AppWindowFixture() {
    // The engine is destroyed first, so the QML objects go away while the services they reach are
    // still registered. The registry is then reset so the next fixture starts empty.
    m_engine.reset();
    ServiceRegistry::instance().reset();
}

QQuickItem* AppWindowFixture::findItem(const QString& name, bool visibleOnly) const {
    return m_window ? findIn(m_window->contentItem(), name, visibleOnly) : nullptr;
}

void AppWindowFixture::click(QQuickItem* item) const {
    QVERIFY(item);
    // A language or theme switch may still be laying the page out.
    const auto centre = [item] {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    // Waits until the item's centre lies inside the content area. For example, an item at x 0 and
    // width 100 is clicked at x 50 once laid out.
    QTRY_VERIFY(m_window->contentItem()->boundingRect().contains(centre()));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre());
}

namespace {

// What a screen reader offers to press, type into or choose.
const QList<QAccessible::Role>& interactiveRoles() {
    // The roles counted as controls by unreachableControls.
    static const QList<QAccessible::Role> roles{
        QAccessible::PushButton,   QAccessible::CheckBox,       QAccessible::RadioButton,
        QAccessible::EditableText, QAccessible::ComboBox,       QAccessible::Link,
        QAccessible::MenuItem,     QAccessible::Slider,         QAccessible::SpinBox,
        QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::PageTab};
    return roles;
}

void walkShown(QAccessibleInterface* node, int depth,
               const std::function<void(QAccessibleInterface*)>& visit) {
    // An invalid or invisible node ends the descent, and so does depth beyond 100. Either way,
    // none of its subtree is visited.
    if (!node || !node->isValid() || depth > 100 || node->state().invisible) {
        return;
    }
    visit(node);
    for (int i = 0; i < node->childCount(); ++i) {
        walkShown(node->child(i), depth + 1, visit);
    }
}

} // namespace

// Presses Tab up to limit times and records the item that takes focus. It stops when nothing has
// focus or the focus comes back to the first item recorded. For example, focus moving A, B, C, A
// gives [A, B, C]. A repeat of any other item does not stop the walk.
QList<QQuickItem*> AppWindowFixture::tabWalk(int limit) const {
    QList<QQuickItem*> walk;
    if (!m_window) {
        return walk;
    }
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem* focused = m_window->activeFocusItem();
        if (!focused || (!walk.isEmpty() && focused == walk.constFirst())) {
            break;
        }
        walk << focused;
    }
    return walk;
}

// Returns the first direct child of the content item whose class inherits QQuickOverlay, or null
// if there is none.
QQuickItem* AppWindowFixture::overlay() const {
    if (!m_window) {
        return nullptr;
    }
    const QList<QQuickItem*> layers = m_window->contentItem()->childItems();
    const auto found = std::find_if(layers.begin(), layers.end(), [](QQuickItem* layer) {
        return layer->inherits("QQuickOverlay");
    });
    return found == layers.end() ? nullptr : *found;
}

// Lists each shown, enabled, interactive control that the Tab walk never reached. When within is
// given, only controls inside it are checked; when it is null, the whole window is checked. Nodes
// that are not QQuickItems are skipped.
QStringList AppWindowFixture::unreachableControls(const QList<QQuickItem*>& walk,
                                                  const QQuickItem* within) const {
    QStringList found;
    walkShown(QAccessible::queryAccessibleInterface(window()), 0, [&](QAccessibleInterface* node) {
        auto* item = qobject_cast<QQuickItem*>(node->object());
        if (!item || !interactiveRoles().contains(node->role()) || node->state().disabled ||
            !item->isEnabled() || (within && !within->isAncestorOf(item))) {
            return;
        }
        // A control counts as reached when the focus lands on it or inside it (a
        // field's text input, a box's own button).
        const bool reached = std::any_of(walk.begin(), walk.end(), [item](QQuickItem* f) {
            return f == item || item->isAncestorOf(f);
        });
        if (!reached) {
            // Each entry gives the object name, the accessible name, the class and the role in
            // hex. For example, PushButton gives role 0x2b.
            found << QStringLiteral("%1 \"%2\" (%3, role 0x%4)")
                         .arg(item->objectName(), node->text(QAccessible::Name),
                              QString::fromLatin1(item->metaObject()->className()),
                              QString::number(node->role(), 16));
        }
    });
    return found;
}

QStringList AppWindowFixture::unnamedControls() const {
    // The same roles as interactiveRoles, listed again here.
    static const QList<QAccessible::Role> interactive{
        QAccessible::PushButton,   QAccessible::CheckBox,       QAccessible::RadioButton,
        QAccessible::EditableText, QAccessible::ComboBox,       QAccessible::Link,
        QAccessible::MenuItem,     QAccessible::Slider,         QAccessible::SpinBox,
        QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::PageTab};
    QStringList found;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                               int depth) {
        if (!node || !node->isValid() || depth > 100 || node->state().invisible) {
            return;
        }
        // A name made only of spaces counts as missing. Unlike unreachableControls, disabled
        // controls and nodes without a QQuickItem are also reported; a node with no object gives
        // empty fields.
        if (interactive.contains(node->role()) &&
            node->text(QAccessible::Name).trimmed().isEmpty()) {
            const QObject* object = node->object();
            found << QStringLiteral("%1 (%2)").arg(
                object ? object->objectName() : QString(),
                object ? QString::fromLatin1(object->metaObject()->className()) : QString());
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i), depth + 1);
        }
    };
    walk(QAccessible::queryAccessibleInterface(window()), 0);
    return found;
}

void AppWindowFixture::saveScreenshots(const QString& name, SupportedLocale restoreLocale,
                                       AppThemePreference restoreTheme) const {
    // Where a test looks at a screen, a screen reader must find every control named, and the
    // screen must have been built without a QML error.
    QVERIFY2(m_qmlErrors.isEmpty(),
             qPrintable(name + QStringLiteral(": ") + m_qmlErrors.join(QLatin1Char('\n'))));
    const QStringList unnamed = unnamedControls();
    QVERIFY2(unnamed.isEmpty(),
             qPrintable(name + QStringLiteral(": unnamed ") + unnamed.join(QLatin1String(", "))));
    // The checks above always run; the pictures are taken only when TALLOWMERE_SCREENSHOTS names a
    // folder.
    const QString folder = qEnvironmentVariable("TALLOWMERE_SCREENSHOTS");
    if (folder.isEmpty() || !m_window) {
        return;
    }
    auto& registry = ServiceRegistry::instance();
    auto locale = registry.get<LocaleCubit>();
    auto theme = registry.get<ThemeCubit>();
    // Four pictures per screen: en and ar, each in light and dark, saved as
    // folder/name_language_theme.png.
    for (auto lang : {SupportedLocale::en, SupportedLocale::ar}) {
        for (auto pref : {AppThemePreference::light, AppThemePreference::dark}) {
            runTask(locale->setLocale(lang));
            runTask(theme->setTheme(pref));
            // Gives the locale and theme switch 400 ms to show before the window is grabbed.
            QTest::qWait(400);
            m_window->grabWindow().save(QStringLiteral("%1/%2_%3_%4.png")
                                            .arg(folder, name, SupportedLocales::name(lang),
                                                 pref == AppThemePreference::dark
                                                     ? QStringLiteral("dark")
                                                     : QStringLiteral("light")));
        }
    }
    // The loop leaves the window in ar and dark, so the locale and theme the caller passes are set
    // back.
    runTask(locale->setLocale(restoreLocale));
    runTask(theme->setTheme(restoreTheme));
    // Let the layout settle before a test clicks by position again.
    QTest::qWait(400);
}
