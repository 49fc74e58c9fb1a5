/*
 * Turns paging keys into forwardRequested or backRequested, whether they come from window key
 * presses or from key names the page reports, and only while the reader's scope has the active
 * focus.
 */
#include "reader_key_filter.h"

#include <QKeyEvent>
#include <QQuickWindow>

bool ReaderKeyFilter::hasFocus() const {
    return m_active && m_scope && m_scope->hasActiveFocus();
}

bool ReaderKeyFilter::page(int key) {
    switch (key) {
    case Qt::Key_PageDown:
        Q_EMIT forwardRequested();
        return true;
    case Qt::Key_PageUp:
        Q_EMIT backRequested();
        return true;
    case Qt::Key_Right:
        // With rightToLeft set, Right goes back and Left goes forward.
        m_rightToLeft ? Q_EMIT backRequested() : Q_EMIT forwardRequested();
        return true;
    case Qt::Key_Left:
        m_rightToLeft ? Q_EMIT forwardRequested() : Q_EMIT backRequested();
        return true;
    default:
        return false;
    }
}

void ReaderKeyFilter::pageKey(const QString& key) {
    if (!hasFocus()) {
        return;
    }
    if (key == QLatin1String("ArrowRight")) {
        page(Qt::Key_Right);
    } else if (key == QLatin1String("ArrowLeft")) {
        page(Qt::Key_Left);
    } else if (key == QLatin1String("PageDown")) {
        page(Qt::Key_PageDown);
    } else if (key == QLatin1String("PageUp")) {
        page(Qt::Key_PageUp);
    }
}

bool ReaderKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !hasFocus()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad one leaves the key unhandled, so Shift, Ctrl or Alt
    // combinations reach their items.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // Inside the book's view the page decides; it reports what it leaves to the reader.
    const auto* window = qobject_cast<QQuickWindow*>(m_window.data());
    // Walks from the focused item up through its parents; a web engine view among them means the
    // page's own script handles the key.
    for (const QQuickItem* item = window ? window->activeFocusItem() : nullptr; item;
         item = item->parentItem()) {
        if (item->inherits("QQuickWebEngineView")) {
            return false;
        }
    }
    return page(key->key());
}
