/*
 * Lets another secret store hold values longer than its per-entry byte limit. write stores a
 * fitting value under its key as it is. A longer value is split, its parts are written under a
 * fresh generation, then the header is written under the key, and finally the previous
 * generation's parts are dropped. read follows a header back to its parts and joins them, and
 * returns a value without the prefix unchanged. write and remove take a per-key lock from lockFor;
 * read takes none.
 */
#include "core/services/storage/chunked_secure_token_storage.h"

#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"

#include <QRandomGenerator>

namespace {
const QString logTag = QStringLiteral("STORAGE/secure");
} // namespace

ChunkedSecureTokenStorage::ChunkedSecureTokenStorage(std::shared_ptr<SecureTokenStorage> inner,
                                                     qsizetype partBytes)
    : m_inner(std::move(inner))
    , m_partBytes(partBytes) {}

// Example with partBytes 4 and "abcdé": a, b, c and d fill 4 bytes, then é (2 bytes) would make 6,
// so "abcd" is flushed and the result is ["abcd", "é"].
QStringList ChunkedSecureTokenStorage::split(const QString& value, qsizetype partBytes) {
    QStringList parts;
    QString current;
    qsizetype currentBytes = 0;
    for (qsizetype i = 0; i < value.size();) {
        // A surrogate pair stays together.
        const qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QString unit = value.mid(i, length);
        const qsizetype bytes = unit.toUtf8().size();
        // The non-empty check stops an empty part from being emitted when a single unit alone
        // exceeds partBytes; that unit then forms a part larger than the limit.
        if (currentBytes + bytes > partBytes && !current.isEmpty()) {
            parts.append(current);
            current.clear();
            currentBytes = 0;
        }
        current += unit;
        currentBytes += bytes;
        i += length;
    }
    // An empty value still yields one empty part, so the header count is at least 1, as
    // parseHeader requires.
    if (!current.isEmpty() || parts.isEmpty()) {
        parts.append(current);
    }
    return parts;
}

std::optional<ChunkedSecureTokenStorage::Header>
ChunkedSecureTokenStorage::parseHeader(const QString& stored) {
    if (!stored.startsWith(headerPrefix)) {
        return std::nullopt;
    }
    const QStringList fields = stored.mid(headerPrefix.size()).split(QLatin1Char(':'));
    bool ok = false;
    // The text after the prefix must be exactly "<generation>:<count>". For example, "1a2b:3"
    // gives generation "1a2b" and count 3; a missing field, a non-number, a count below 1 or an
    // empty generation throws instead of being treated as a plain value.
    const int count = fields.size() == 2 ? fields.at(1).toInt(&ok) : 0;
    if (!ok || count < 1 || fields.at(0).isEmpty()) {
        throw SecureStorageError("[SecureStorage] the parts header of a value is damaged");
    }
    return Header{fields.at(0), count};
}

QString ChunkedSecureTokenStorage::partKey(const QString& key, const QString& generation,
                                           int index) {
    // Example: key "auth_bearer_token", generation "1a2b", index 0 gives
    // "auth_bearer_token.part.1a2b.0".
    return key + QStringLiteral(".part.") + generation + QLatin1Char('.') + QString::number(index);
}

AsyncSerialLock& ChunkedSecureTokenStorage::lockFor(const QString& key) {
    // operator[] inserts an empty pointer on first use. Because the lock lives on the heap, the
    // returned reference stays valid when the hash rehashes.
    auto& lock = m_locks[key];
    if (!lock) {
        lock = std::make_shared<AsyncSerialLock>();
    }
    return *lock;
}

QCoro::Task<std::optional<QString>> ChunkedSecureTokenStorage::read(QString key) {
    auto reading = m_inner->read(key);
    const std::optional<QString> stored = co_await std::move(reading);
    if (!stored) {
        co_return std::nullopt;
    }
    const std::optional<Header> header = parseHeader(*stored);
    if (!header) {
        // No prefix means the value was stored whole, so it is returned as read.
        co_return stored;
    }
    QString value;
    for (int i = 0; i < header->count; ++i) {
        auto readingPart = m_inner->read(partKey(key, header->generation, i));
        const std::optional<QString> part = co_await std::move(readingPart);
        // A missing part throws rather than returning a truncated value.
        if (!part) {
            throw SecureStorageError(QStringLiteral("[SecureStorage] a part of \"%1\" is missing")
                                         .arg(key)
                                         .toStdString());
        }
        value += *part;
    }
    co_return value;
}

QCoro::Task<std::optional<ChunkedSecureTokenStorage::Header>>
ChunkedSecureTokenStorage::currentHeader(QString key) {
    // Only to tidy up afterwards: a store that cannot say leaves old parts behind, nothing worse.
    try {
        auto reading = m_inner->read(key);
        const std::optional<QString> stored = co_await std::move(reading);
        // A damaged header throws from parseHeader; the catch below turns that into a warning and
        // nullopt.
        co_return stored ? parseHeader(*stored) : std::nullopt;
    } catch (...) {
        AppLogger::w(QStringLiteral("previous parts of \"%1\" not found: %2")
                         .arg(key, exceptionText(std::current_exception())),
                     logTag);
    }
    co_return std::nullopt;
}

QCoro::Task<> ChunkedSecureTokenStorage::removeParts(QString key, std::optional<Header> header) {
    if (!header) {
        co_return;
    }
    // Each part is removed on its own, so one failure is logged and the remaining parts are still
    // tried.
    for (int i = 0; i < header->count; ++i) {
        try {
            auto removing = m_inner->remove(partKey(key, header->generation, i));
            co_await std::move(removing);
        } catch (...) {
            AppLogger::w(QStringLiteral("an old part of \"%1\" not removed: %2")
                             .arg(key, exceptionText(std::current_exception())),
                         logTag);
        }
    }
}

QCoro::Task<> ChunkedSecureTokenStorage::write(QString key, QString value) {
    auto acquiring = lockFor(key).acquire();
    // The guard holds the key's lock until the write returns, including the tidying of old parts.
    const auto guard = co_await acquiring;
    auto finding = currentHeader(key);
    const std::optional<Header> previous = co_await std::move(finding);

    // A value that looks like a header is split too, so that it reads back as itself.
    if (value.toUtf8().size() <= m_partBytes && !value.startsWith(headerPrefix)) {
        auto writing = m_inner->write(key, value);
        co_await std::move(writing);
    } else {
        const QStringList parts = split(value, m_partBytes);
        QString generation;
        // The generation is a random 32-bit number in hex. It is redrawn if it equals the previous
        // one, so the new parts never overwrite the parts the current header still names.
        do {
            generation = QString::number(QRandomGenerator::global()->generate(), 16);
        } while (previous && previous->generation == generation);
        const Header header{generation, static_cast<int>(parts.size())};
        std::exception_ptr failure;
        try {
            for (int i = 0; i < parts.size(); ++i) {
                auto writingPart = m_inner->write(partKey(key, generation, i), parts.at(i));
                co_await std::move(writingPart);
            }
            // The header is written last; until then the key still points at the previous
            // generation.
            auto writingHeader = m_inner->write(key, headerPrefix + generation + QLatin1Char(':') +
                                                         QString::number(header.count));
            co_await std::move(writingHeader);
        } catch (...) {
            failure = std::current_exception();
        }
        // The clean-up happens outside the catch because a coroutine cannot co_await inside a
        // handler.
        if (failure) {
            // The previous value stays as it was; only the new parts go.
            auto dropping = removeParts(key, header);
            co_await std::move(dropping);
            std::rethrow_exception(failure);
        }
    }
    // This runs after both paths, so a value that used to be chunked and is now stored whole also
    // loses its old parts. previous is nullopt for a key that was plain or absent.
    auto tidying = removeParts(key, previous);
    co_await std::move(tidying);
}

QCoro::Task<> ChunkedSecureTokenStorage::remove(QString key) {
    auto acquiring = lockFor(key).acquire();
    const auto guard = co_await acquiring;
    auto finding = currentHeader(key);
    const std::optional<Header> previous = co_await std::move(finding);
    // The key goes before its parts. If this removal throws, the parts stay and the value remains
    // readable.
    auto removing = m_inner->remove(key);
    co_await std::move(removing);
    auto tidying = removeParts(key, previous);
    co_await std::move(tidying);
}
