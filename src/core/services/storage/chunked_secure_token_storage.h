#pragma once

#include "core/services/storage/secure_token_storage.h"
#include "core/utils/async_serial_lock.h"

#include <QHash>

#include <memory>

// Keeps values of any length in a secret store that limits the size of one entry (the Windows
// Credential Manager refuses credentials over 2,560 bytes). A value that fits is stored as it is;
// a longer one is split into parts under "<key>.part.<generation>.<n>" and the key itself holds
// a short header naming the parts. Values stored before this existed read back unchanged.
//
// A new value's parts are written under a new generation before the header moves to them, so a
// write that fails half-way leaves the previous value readable. Writes and removals of one key
// take turns.
class ChunkedSecureTokenStorage final : public SecureTokenStorage {
public:
    // Well below 2,560 bytes, leaving room for the store's own framing.
    static constexpr qsizetype defaultPartBytes = 2000;
    static inline const QString headerPrefix = QStringLiteral("tallowmere-parts:v1:");

    explicit ChunkedSecureTokenStorage(std::shared_ptr<SecureTokenStorage> inner,
                                       qsizetype partBytes = defaultPartBytes);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The value split at character boundaries into pieces of at most `partBytes` UTF-8 bytes.
    [[nodiscard]] static QStringList split(const QString& value, qsizetype partBytes);

private:
    struct Header {
        QString generation;
        int count = 0;
    };
    [[nodiscard]] static std::optional<Header> parseHeader(const QString& stored);
    [[nodiscard]] static QString partKey(const QString& key, const QString& generation, int index);
    QCoro::Task<std::optional<Header>> currentHeader(QString key);
    QCoro::Task<> removeParts(QString key, std::optional<Header> header);
    AsyncSerialLock& lockFor(const QString& key);

    std::shared_ptr<SecureTokenStorage> m_inner;
    qsizetype m_partBytes;
    QHash<QString, std::shared_ptr<AsyncSerialLock>> m_locks;
};
