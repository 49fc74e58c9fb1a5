#pragma once

#include "window_key_filter.h"

#include <QtQml/qqmlregistration.h>

// Escape leaves fullscreen wherever the focus is in the window (a book's page, a text field),
// taken before any item sees it. An open dialog or sheet keeps its own Escape.
class FullScreenEscape : public WindowKeyFilter {
    Q_OBJECT
    QML_ELEMENT
public:
    using WindowKeyFilter::WindowKeyFilter;

    bool eventFilter(QObject* watched, QEvent* event) override;
};
