#pragma once

#include "json_support.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A misbehaviour to apply to the next matching requests.
struct Fault {
    enum class Type { delay, stallAfter, dropAfter, html, respond, statusFalse, shape, close };
    Type type = Type::delay;
    int ms = 0;
    qint64 bytes = 0;
    int status = 200;
    QByteArray body;
    QByteArray contentType;
    QString message;
    QString variant;
    // Extra headers of a "respond" answer, e.g. a Content-Range that does not fit the request.
    QList<QPair<QByteArray, QByteArray>> headers;
    int times = -1; // requests left; -1 for every request until cleared

    // Reads {"type": ..., ...}; nothing (and an explanation) when the object is not a fault.
    static std::optional<Fault> fromJson(const Json& object, QString* error);
};

// Faults keyed by method and path. A path ending in "*" matches every path with that prefix;
// the method "*" matches every method. The most recently set matching fault wins.
class FaultInjector {
public:
    void set(const QByteArray& method, const QString& path, const Fault& fault);
    void remove(const QByteArray& method, const QString& path);
    void clear() { m_entries.clear(); }
    // The fault for this request, counting one use of it.
    std::optional<Fault> take(const QByteArray& method, const QString& path);

private:
    struct Entry {
        QByteArray method;
        QString path;
        Fault fault;
    };
    QList<Entry> m_entries;
};
