/*
 * Builds the wire form of an answer and the factories that fill one from JSON, raw bytes or
 * nothing. Headers keep their insertion order and are looked up without regard to case, so
 * setHeader replaces a value in place. head then writes them in that order. It adds Content-Length
 * from either the in-memory body or the file range, and ends with a Connection header the caller
 * chooses. reasonPhrase supplies the text after the status code.
 */
#include "http_response.h"

// A case-insensitive match keeps one entry per name: setting "content-type" after "Content-Type"
// overwrites the value but keeps the first spelling and position.
void HttpResponse::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return entry.second;
        }
    }
    return {};
}

// A file-backed response reports its range length, not the size of body; a 10-byte range at offset
// 100 gives 10 whatever body holds.
qint64 HttpResponse::bodyLength() const {
    return filePath.isEmpty() ? body.size() : fileLength;
}

QByteArray HttpResponse::head(bool keepAlive) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + "\r\n";
    }
    // 1xx, 204 and 304 carry no body and no length; everything else states its length.
    if (status >= 200 && status != 204 && status != 304) {
        // head does not read omitBody, so a HEAD answer still states the full length it would have
        // sent.
        out += "Content-Length: " + QByteArray::number(bodyLength()) + "\r\n";
    }
    // Persistence is decided by the caller's keepAlive argument; closeAfter is not read here.
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    return out;
}

HttpResponse HttpResponse::json(int status, const Json& body) {
    return raw(status, JsonSupport::dump(body), "application/json; charset=utf-8");
}

HttpResponse HttpResponse::raw(int status, const QByteArray& body, const QByteArray& contentType) {
    HttpResponse response;
    response.status = status;
    response.body = body;
    if (!contentType.isEmpty()) {
        response.setHeader("Content-Type", contentType);
    }
    return response;
}

HttpResponse HttpResponse::empty(int status) {
    HttpResponse response;
    response.status = status;
    return response;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // Unlisted codes fall back by class: 302 gives "OK" and 418 gives "Error".
        return status < 400 ? "OK" : "Error";
    }
}
