#pragma once

#include <QObject>

// A signal a test's fake can wait on (co_await qCoro(&gate, &TestGate::opened)) until the test
// lets it go on.
class TestGate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};
