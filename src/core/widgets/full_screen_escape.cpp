#include "full_screen_escape.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

bool FullScreenEscape::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != m_window ||
        !(m_window->windowStates() & Qt::WindowFullScreen)) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // A popup (dialog, sheet, menu) with the focus closes first.
    const auto* quickWindow = qobject_cast<QQuickWindow*>(m_window.data());
    for (const QQuickItem* item = quickWindow ? quickWindow->activeFocusItem() : nullptr; item;
         item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem")) {
            return false;
        }
    }
    // Back to the state the window had before (maximized stays maximized).
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowFullScreen);
    return true;
}
