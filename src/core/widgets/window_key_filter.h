#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// Watches the key events of one window before any item sees them; subclasses decide which keys
// they take in `eventFilter`.
class WindowKeyFilter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
public:
    using QObject::QObject;
    ~WindowKeyFilter() override;

    [[nodiscard]] QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

Q_SIGNALS:
    void windowChanged();

protected:
    QPointer<QWindow> m_window;
};
