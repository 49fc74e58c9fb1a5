/*
 * Keeps the event filter installed only on the current window, removing it from the previous
 * window when replaced and from the current one on destruction.
 */
#include "window_key_filter.h"

WindowKeyFilter::~WindowKeyFilter() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void WindowKeyFilter::setWindow(QWindow* window) {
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
