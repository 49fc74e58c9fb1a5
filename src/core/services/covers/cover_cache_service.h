#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class HttpClient;

// Keeps a copy of every book cover on the device, per user and book, so covers show offline and
// are fetched once. A new cover address gives a new file; old files are left alone.
class CoverCacheService {
public:
    // Larger answers are not covers; reading stops there.
    static constexpr qsizetype maxBytes = qsizetype{5} * 1024 * 1024;

    explicit CoverCacheService(std::shared_ptr<HttpClient> rawHttp);

    // The cached file's full path, fetching the cover first when needed; nothing when it is not
    // cached (fetch failed, an answer that is no image or is over maxBytes, or another caller is
    // fetching the same book's cover).
    QCoro::Task<std::optional<QString>> ensureCached(QString userId, QString bookId, QString url);

    // "<support>/covers/<user>/<book>-<hash><extension>".
    [[nodiscard]] static QString cacheFileFor(const QString& userId, const QString& bookId,
                                              const QString& url);
    // "<support>/covers": every user's cached covers lie below it.
    [[nodiscard]] static QString coversFolder();

private:
    std::shared_ptr<HttpClient> m_http;
    QSet<QString> m_inFlight;
};
