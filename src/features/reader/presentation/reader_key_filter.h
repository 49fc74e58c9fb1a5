#pragma once

#include "core/widgets/window_key_filter.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The reader's paging keys, taken from the window before any item sees them, but only while the
// reader's focus scope has the active focus (a dialog or sheet over it takes the focus away).
// Inside the book's own view the page decides (its text fields keep their cursor keys) and
// reports the keys it leaves to the reader through `pageKey`. Arrows follow the reading
// direction.
class ReaderKeyFilter : public WindowKeyFilter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope MEMBER m_scope NOTIFY scopeChanged)
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)
    Q_PROPERTY(bool rightToLeft MEMBER m_rightToLeft NOTIFY rightToLeftChanged)
public:
    using WindowKeyFilter::WindowKeyFilter;

    // A key the page left to the reader, by its DOM name ("ArrowRight", "PageUp"…).
    Q_INVOKABLE void pageKey(const QString& key);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void scopeChanged();
    void activeChanged();
    void rightToLeftChanged();
    void forwardRequested();
    void backRequested();

private:
    [[nodiscard]] bool hasFocus() const;
    // Emits for a paging key; false for any other key.
    bool page(int key);

    QPointer<QQuickItem> m_scope;
    bool m_active = true;
    bool m_rightToLeft = false;
};
