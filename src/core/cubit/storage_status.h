#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether this run's settings reach the disk. When the key-value store could not be opened the
// application still starts, keeps its values in memory and tells the user once.
class StorageStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool persistent READ persistent CONSTANT)
public:
    explicit StorageStatus(bool persistent, QObject* parent = nullptr)
        : QObject(parent)
        , m_persistent(persistent) {}
    static StorageStatus* create(QQmlEngine* engine, QJSEngine*);

    [[nodiscard]] bool persistent() const { return m_persistent; }

private:
    bool m_persistent;
};
