#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// The reader's paging keys, taken from the window before any item sees them: the book's own
// view would otherwise keep the arrows for scrolling once it has the focus. Arrows follow the
// reading direction; Escape is taken only while `escapeActive`.
class ReaderKeyFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)
    Q_PROPERTY(bool rightToLeft MEMBER m_rightToLeft NOTIFY rightToLeftChanged)
    Q_PROPERTY(bool escapeActive MEMBER m_escapeActive NOTIFY escapeActiveChanged)
public:
    using QObject::QObject;
    ~ReaderKeyFilter() override;

    [[nodiscard]] QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void windowChanged();
    void activeChanged();
    void rightToLeftChanged();
    void escapeActiveChanged();
    void forwardRequested();
    void backRequested();
    void escapeRequested();

private:
    QPointer<QWindow> m_window;
    bool m_active = true;
    bool m_rightToLeft = false;
    bool m_escapeActive = false;
};
