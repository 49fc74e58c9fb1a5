/*
 * Keeps book covers on disk. cacheFileFor() derives a fixed path from user, book and URL.
 * ensureCached() returns that path at once when the file exists; otherwise it streams the URL
 * through fetchImage(), which caps the size and checks that the bytes decode as an image. It then
 * writes a temporary file and renames it into place. A set of user/book keys allows one fetch per
 * book at a time, and concurrent callers get nothing rather than waiting.
 */
#include "core/services/covers/cover_cache_service.h"

#include "core/network/http_client.h"
#include "core/utils/app_paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString sanitize(QString id) {
    // Removes every character outside letters, digits, underscore and hyphen, so ids cannot add
    // separators or dots; e.g. "../a b" becomes "ab".
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]"));
    return id.remove(unsafe);
}

QString extensionOf(const QString& url) {
    const QString path = QUrl(url).path();
    // Only the last segment of the URL path counts, so the query and dots in folder names are
    // ignored; e.g. path /x.y/c.jpeg gives ".jpeg".
    const QString last = path.section(QLatin1Char('/'), -1);
    const auto dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = last.mid(dot);
        static const QRegularExpression valid(
            QRegularExpression::anchoredPattern(QStringLiteral("\\.[a-zA-Z0-9]{1,5}")));
        if (valid.match(extension).hasMatch()) {
            return extension;
        }
    }
    // No dot, or an extension over five characters or with other characters, falls back to ".img".
    return QStringLiteral(".img");
}

// The body when it is a decodable image of at most maxBytes; a sign-in page answered with 200,
// or an endless body, is never taken for a cover.
QCoro::Task<std::optional<QByteArray>> fetchImage(std::shared_ptr<HttpClient> http, QString url) {
    HttpRequest request;
    request.url = url;
    auto opening = http->openStream(std::move(request));
    std::unique_ptr<HttpBodyStream> stream = co_await std::move(opening);
    QByteArray body;
    while (true) {
        auto reading = stream->next();
        const std::optional<QByteArray> chunk = co_await std::move(reading);
        if (!chunk) {
            break;
        }
        // Checked before appending, so the body never grows past maxBytes; the stream is cancelled
        // rather than read to its end.
        if (body.size() + chunk->size() > CoverCacheService::maxBytes) {
            stream->cancel();
            co_return std::nullopt;
        }
        body += *chunk;
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // An empty body, or one no image reader recognises (such as an HTML page), gives nothing.
    if (body.isEmpty() || !reader.canRead()) {
        co_return std::nullopt;
    }
    co_return body;
}

} // namespace

QString CoverCacheService::coversFolder() {
    return AppPaths::applicationSupportDir() + QStringLiteral("/covers");
}

CoverCacheService::CoverCacheService(std::shared_ptr<HttpClient> rawHttp)
    : m_http(std::move(rawHttp)) {}

QString CoverCacheService::cacheFileFor(const QString& userId, const QString& bookId,
                                        const QString& url) {
    QByteArray bytes;
    bytes.reserve(url.size());
    // Only the low 8 bits of each UTF-16 unit are hashed.
    for (QChar c : url) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    // The first 12 hex digits of the SHA-1 tag the file, so a changed URL yields a new name while
    // the old file stays.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12));
    return coversFolder() + QLatin1Char('/') + sanitize(userId) + QLatin1Char('/') +
           sanitize(bookId) + QLatin1Char('-') + hash + extensionOf(url);
}

QCoro::Task<std::optional<QString>> CoverCacheService::ensureCached(QString userId, QString bookId,
                                                                    QString url) {
    const QString path = cacheFileFor(userId, bookId, url);
    // An existing file is returned without any request, even if the cover behind the URL has since
    // changed.
    if (QFileInfo::exists(path)) {
        co_return path;
    }
    const QString key = userId + QLatin1Char('/') + bookId;
    // The key leaves out the URL, so a second call for the same book with a different URL also
    // gets nothing while the first runs.
    if (m_inFlight.contains(key)) {
        co_return std::nullopt;
    }
    m_inFlight.insert(key);
    // The service is a process-long singleton; the set and client outlive the request.
    std::optional<QString> result;
    try {
        auto fetching = fetchImage(m_http, url);
        const std::optional<QByteArray> image = co_await std::move(fetching);
        if (image) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Writing to a ".tmp" sibling and renaming means a half-written file never sits at the
            // path that the existence check would return.
            const QString temporary = path + QStringLiteral(".tmp");
            QFile file(temporary);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(*image) == image->size() && file.flush()) {
                file.close();
                // QFile::rename does not overwrite, so an old file at the path is removed first.
                QFile::remove(path);
                if (QFile::rename(temporary, path)) {
                    result = path;
                }
            }
        }
    } catch (...) {
        // Any exception from fetching or writing becomes an empty result, so the in-flight key
        // below is always removed.
        result.reset();
    }
    m_inFlight.remove(key);
    co_return result;
}
