/*
 * Readies the main window: clears its state, sets fixed minimum and initial sizes and the title,
 * centres it on its screen's available area, then shows and activates it.
 */
#include "core/utils/window_setup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

void configureMainWindow(QWindow* window) {
    if (window == nullptr) {
        return;
    }
    // Leave full screen, maximised or minimised before sizing.
    window->setWindowStates(Qt::WindowNoState);
    window->setMinimumSize(QSize(1024, 720));
    window->resize(QSize(1280, 800));
    window->setTitle(QStringLiteral("Tallowmere Books LMS"));
    // Falls back to the primary screen when the window has none yet; centring uses the size just
    // set.
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        window->setPosition(available.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->requestActivate();
}
