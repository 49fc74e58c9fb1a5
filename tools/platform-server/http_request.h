#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One parsed HTTP/1.1 request. Header names are stored lower-cased.
struct HttpRequest {
    QByteArray method;
    QByteArray target;
    QString path; // percent-decoded, without the query
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray& lowerName) const;
    [[nodiscard]] bool hasHeader(const QByteArray& lowerName) const;
    [[nodiscard]] bool keepAlive() const;
};

// Takes complete requests off the front of a connection's input buffer. Limits protect the
// server from oversized input; a violated limit ends the connection after an error answer.
class HttpRequestParser {
public:
    enum class Result { incomplete, complete, error };

    static constexpr qsizetype maxHeaderBytes = qsizetype{64} * 1024;
    static constexpr qsizetype maxBodyBytes = qsizetype{1024} * 1024;

    // On `complete` the request's bytes are removed from `buffer`.
    Result parse(QByteArray& buffer, HttpRequest& out);

    // Set when the head announced "Expect: 100-continue" and the body is still missing.
    [[nodiscard]] bool wantsContinue() const { return m_wantsContinue; }
    [[nodiscard]] int errorStatus() const { return m_errorStatus; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }

private:
    Result fail(int status, const QString& message);

    bool m_wantsContinue = false;
    int m_errorStatus = 400;
    QString m_errorMessage;
};
