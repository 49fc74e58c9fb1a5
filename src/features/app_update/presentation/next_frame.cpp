#include "features/app_update/presentation/next_frame.h"

#include <QPointer>
#include <QQuickWindow>

void NextFrame::after(QQuickItem* item, const QJSValue& callback) {
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window || !callback.isCallable()) {
        return;
    }
    // Queued, and in the item's context: a gate destroyed before the frame runs nothing.
    connect(
        window, &QQuickWindow::frameSwapped, item, [callback]() mutable { callback.call(); },
        // Qt documents these two flags as combinable.
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange)
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    window->update();
}
