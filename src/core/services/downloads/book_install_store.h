#pragma once

#include "core/network/timer_factory.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class LocalStorageService;

// What a resumed transfer needs to know about the bytes already on disk.
struct PartialDownloadState {
    QDateTime updatedAt;
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    std::optional<qint64> totalBytes;

    bool operator==(const PartialDownloadState&) const = default;
};

// The record that makes a book count as installed.
struct BookDownloadManifest {
    static constexpr int currentVersion = 3;

    int version = currentVersion;
    QStringList files;
    QString indexRelativePath = QStringLiteral("index.html");
    QDateTime downloadedAt;
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    std::optional<QString> sha256;
    std::optional<qint64> totalBytes;
    std::optional<QString> bookVersion;

    bool operator==(const BookDownloadManifest&) const = default;
};

// The on-disk layout of installed books, the store entries that describe them, and the moves
// that install and remove them. Ids must already be checked (DownloadSupport::isValidIdentifier),
// except where a query says otherwise.
class BookInstallStore {
public:
    // timers: the clock of the retry waits (null: the system clock).
    explicit BookInstallStore(std::shared_ptr<LocalStorageService> storage,
                              std::shared_ptr<TimerFactory> timers = {});

    // "<support>/books/<userId>", created when resolved.
    [[nodiscard]] static QString booksFolder(const QString& userId);
    [[nodiscard]] static QString bookFolder(const QString& userId, const QString& bookId);
    [[nodiscard]] static QString partialPackagePath(const QString& userId, const QString& bookId);
    [[nodiscard]] static QString partialFolder(const QString& userId, const QString& bookId);

    [[nodiscard]] static QString partialKey(const QString& userId, const QString& bookId);
    [[nodiscard]] static QString manifestKey(const QString& userId, const QString& bookId);

    [[nodiscard]] std::optional<PartialDownloadState> readPartial(const QString& userId,
                                                                  const QString& bookId) const;
    void writePartial(const QString& userId, const QString& bookId,
                      const PartialDownloadState& state);
    void removePartial(const QString& userId, const QString& bookId);
    // The store entry and the partial package both exist.
    [[nodiscard]] bool hasPartial(const QString& userId, const QString& bookId) const;

    // Any readable manifest, whatever its version.
    [[nodiscard]] std::optional<BookDownloadManifest> readManifest(const QString& userId,
                                                                   const QString& bookId) const;
    // A manifest of the current version only.
    [[nodiscard]] std::optional<BookDownloadManifest> currentManifest(const QString& userId,
                                                                      const QString& bookId) const;
    void writeManifest(const QString& userId, const QString& bookId,
                       const BookDownloadManifest& manifest);
    void removeManifest(const QString& userId, const QString& bookId);

    // Installed: a manifest of the current version whose files are all on disk. Malformed ids
    // answer false.
    QCoro::Task<bool> isInstalled(QString userId, QString bookId);
    // The same question for many books at once, with one trip to the disk: the installed ones
    // among `bookIds`, each with its manifest.
    QCoro::Task<QHash<QString, BookDownloadManifest>> installedAmong(QString userId,
                                                                     QStringList bookIds);
    // The installed index page (index.html when no manifest names one); empty for malformed ids.
    [[nodiscard]] QString indexPath(const QString& userId, const QString& bookId) const;
    // Puts the unpacked folder in the book's place. The installed copy is moved aside until the
    // new one is in place, so a book whose files are held open stays as it was; throws
    // BookAssetDownloadException when the place cannot be taken.
    QCoro::Task<> promote(QString unpacked, QString bookFolder, QString bookId);
    // Deletes a folder off the GUI thread, trying again a few times while files are held open;
    // throws FileSystemError when it stays.
    QCoro::Task<> deleteWithRetry(QString path);

    [[nodiscard]] static QString manifestText(const BookDownloadManifest& manifest);
    [[nodiscard]] static std::optional<BookDownloadManifest> parseManifest(const QString& text);
    [[nodiscard]] static QString partialText(const PartialDownloadState& state);
    [[nodiscard]] static std::optional<PartialDownloadState> parsePartial(const QString& text);

private:
    std::shared_ptr<LocalStorageService> m_storage;
    std::shared_ptr<TimerFactory> m_timers;
};
