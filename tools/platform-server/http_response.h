#pragma once

#include "json_support.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// An answer ready to be written: a status, headers, and either an in-memory body or a byte
// range of a file on disk that the connection streams in chunks.
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString filePath; // when set, the body is fileLength bytes of this file from fileOffset
    qint64 fileOffset = 0;
    qint64 fileLength = 0;
    bool omitBody = false; // HEAD: headers (with the full Content-Length) only
    bool closeAfter = false;

    void setHeader(const QByteArray& name, const QByteArray& value);
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
    [[nodiscard]] qint64 bodyLength() const;
    [[nodiscard]] QByteArray head(bool keepAlive) const;

    static HttpResponse json(int status, const Json& body);
    static HttpResponse raw(int status, const QByteArray& body, const QByteArray& contentType);
    static HttpResponse empty(int status);
};

[[nodiscard]] QByteArray reasonPhrase(int status);
