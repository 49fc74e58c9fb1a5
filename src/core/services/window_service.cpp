/*
 * Finds the application window on each call (the focused window, else the first visible top-level
 * window) and drives its fullscreen state through QWindow, so nothing is cached between calls.
 * Opening an address first checks it with ExternalUrl and only then hands it to QDesktopServices.
 */
#include "core/services/window_service.h"

#include "core/utils/log_categories.h"

#include "core/utils/external_url.h"

#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWindow>

namespace {

// The focused window is tried first because it is the one the user is working in. Hidden windows
// are skipped, and nullptr means no window is focused or visible.
QWindow* applicationWindow() {
    if (QWindow* focused = QGuiApplication::focusWindow()) {
        return focused;
    }
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

QCoro::Task<> WindowService::setFullScreen(bool fullScreen) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    QWindow* window = applicationWindow();
    if (!window) {
        co_return;
    }
    if (fullScreen) {
        window->showFullScreen();
    } else if (window->windowStates() & Qt::WindowFullScreen) {
        window->showNormal();
    }
#else
    Q_UNUSED(fullScreen)
#endif
    co_return;
}

bool WindowService::isFullScreen() const {
    const QWindow* window = applicationWindow();
    return window && (window->windowStates() & Qt::WindowFullScreen);
}

QMetaObject::Connection WindowService::watchFullScreen(QObject* context,
                                                       std::function<void(bool)> onChange) {
    QWindow* window = applicationWindow();
    if (!window || !context) {
        return {};
    }
    // The connection follows only the window found now; a window created later is not watched.
    // Because `context` is the receiver, the connection ends when `context` is destroyed.
    return QObject::connect(window, &QWindow::windowStateChanged, context,
                            [onChange = std::move(onChange)](Qt::WindowState state) {
                                onChange(state == Qt::WindowFullScreen);
                            });
}

QCoro::Task<> WindowService::openExternally(QString url, QString ownLocalFile) {
    const bool web = ExternalUrl::isValid(url);
    if (!web && !ExternalUrl::isOwnLocalFile(url, ownLocalFile)) {
        qCInfo(lcReader).noquote()
            << QStringLiteral("Not opening an unsupported address: ") + ExternalUrl::loggable(url);
        co_return;
    }
    // The trimmed text is parsed in StrictMode, and the boolean that openUrl returns is ignored.
    QDesktopServices::openUrl(QUrl(url.trimmed(), QUrl::StrictMode));
    co_return;
}
