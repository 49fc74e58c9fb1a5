#include "core/services/window_service.h"

#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWindow>

namespace {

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

bool WindowService::isOpenableUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        return false;
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !parsed.host().isEmpty();
    }
    return scheme == QLatin1String("file");
}

QCoro::Task<> WindowService::openExternally(QString url) {
    // The address comes from the server or a book: only web pages and local files are handed on,
    // never another application's protocol.
    if (!isOpenableUrl(url)) {
        qInfo().noquote() << QStringLiteral("[Reader] Not opening an unsupported address");
        co_return;
    }
    QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
    co_return;
}
