#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// Escape leaves fullscreen wherever the focus is in the window (a book's page, a text field),
// taken before any item sees it. An open dialog or sheet keeps its own Escape.
class FullScreenEscape : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
public:
    using QObject::QObject;
    ~FullScreenEscape() override;

    [[nodiscard]] QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void windowChanged();

private:
    QPointer<QWindow> m_window;
};
