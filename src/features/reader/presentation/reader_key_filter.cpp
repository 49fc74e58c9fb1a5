#include "reader_key_filter.h"

#include <QKeyEvent>

ReaderKeyFilter::~ReaderKeyFilter() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void ReaderKeyFilter::setWindow(QWindow* window) {
    if (m_window == window) {
        return;
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
    }
    Q_EMIT windowChanged();
}

bool ReaderKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!m_active || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_PageDown:
        Q_EMIT forwardRequested();
        return true;
    case Qt::Key_PageUp:
        Q_EMIT backRequested();
        return true;
    case Qt::Key_Right:
        m_rightToLeft ? Q_EMIT backRequested() : Q_EMIT forwardRequested();
        return true;
    case Qt::Key_Left:
        m_rightToLeft ? Q_EMIT forwardRequested() : Q_EMIT backRequested();
        return true;
    case Qt::Key_Escape:
        if (m_escapeActive) {
            Q_EMIT escapeRequested();
            return true;
        }
        return false;
    default:
        return false;
    }
}
