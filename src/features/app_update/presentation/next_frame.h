#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>

#include <QQuickItem>

// Runs a QML function once the item's window has drawn its next frame, on the GUI thread (the
// scene graph may announce frames from its own thread). Nothing runs for an item without a
// window.
class NextFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void after(QQuickItem* item, const QJSValue& callback);
};
