/*
 * Maps each user and book to folders under the application support directory and to keys in
 * LocalStorageService. It also moves finished downloads into place. The partial-transfer state and
 * the install manifest are stored as JSON text, and every write or removal is issued write-behind.
 * A book counts as installed only when a manifest of the current version is stored and every file
 * it lists, index page included, exists under the book's folder. promote and deleteWithRetry take
 * the retry waits from the injected timer factory and perform the folder moves that replace an
 * installed book.
 */
#include "core/services/downloads/book_install_store.h"

#include "core/services/downloads/book_download_errors.h"
#include "core/services/downloads/book_download_messages.h"
#include "core/services/downloads/download_support.h"
#include "core/services/storage/local_storage_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json.h"
#include "core/utils/log_categories.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

void log(const QString& line) {
    qCDebug(lcDownloads).noquote() << line;
}

// Stored times are local and carry no zone designator.
QString localIso(const QDateTime& time) {
    // The value is converted to local time before formatting, so the stored text never carries a
    // zone; parseIso reads it back with or without milliseconds.
    return time.toLocalTime().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseIso(const QString& text) {
    // The millisecond form is tried first and plain ISO second; text that neither form accepts
    // gives nullopt.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        time = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

Json textOrNull(const std::optional<QString>& text) {
    // An absent value is written as JSON null, which optionalText reads back as an empty optional.
    return text ? Json(JsonText::toStd(*text)) : Json(nullptr);
}

// Missing or null gives nothing; a value of another type makes the record unreadable.
bool optionalText(const Json& map, const char* key, std::optional<QString>& out) {
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string()) {
        return false;
    }
    out = JsonText::toQString(it->get<std::string>());
    return true;
}

bool optionalInt(const Json& map, const char* key, std::optional<qint64>& out) {
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) {
        out.reset();
        return true;
    }
    // Only JSON integers are accepted; a float or a quoted number makes the whole record
    // unreadable.
    if (!it->is_number_integer()) {
        return false;
    }
    out = it->get<qint64>();
    return true;
}

// Reads see the new value at once; the disk write completes on its own.
void writeBehind(QCoro::Task<bool> task) {
    fireAndForget(std::move(task), QStringLiteral("BookDownload"), QStringLiteral("saving state"));
}

} // namespace

BookInstallStore::BookInstallStore(std::shared_ptr<LocalStorageService> storage,
                                   std::shared_ptr<TimerFactory> timers)
    : m_storage(std::move(storage))
    , m_timers(timers ? std::move(timers) : TimerFactory::system()) {}

QString BookInstallStore::booksFolder(const QString& userId) {
    // Each call creates the user's folder, so every path helper below also makes sure its parent
    // exists. For example, user "u1" gives "<support>/books/u1".
    const QString path = AppPaths::applicationSupportDir() + QStringLiteral("/books/") + userId;
    QDir().mkpath(path);
    return path;
}

QString BookInstallStore::bookFolder(const QString& userId, const QString& bookId) {
    // Only the user's folder is created here; the book folder itself is created by whatever
    // renames into it.
    return booksFolder(userId) + QLatin1Char('/') + bookId;
}

QString BookInstallStore::partialPackagePath(const QString& userId, const QString& bookId) {
    // The partial package and the partial folder sit beside the book folders with a ".partial-"
    // prefix. For book "b7" they are ".partial-b7.zip" and ".partial-b7".
    return booksFolder(userId) + QStringLiteral("/.partial-") + bookId + QStringLiteral(".zip");
}

QString BookInstallStore::partialFolder(const QString& userId, const QString& bookId) {
    return booksFolder(userId) + QStringLiteral("/.partial-") + bookId;
}

QString BookInstallStore::partialKey(const QString& userId, const QString& bookId) {
    return QStringLiteral("book_partial_") + userId + QLatin1Char('_') + bookId;
}

QString BookInstallStore::manifestKey(const QString& userId, const QString& bookId) {
    return QStringLiteral("book_manifest_") + userId + QLatin1Char('_') + bookId;
}

QString BookInstallStore::partialText(const PartialDownloadState& state) {
    Json json = Json::object();
    // updatedAt is always written as text; the optional fields become null when absent.
    json["updatedAt"] = JsonText::toStd(localIso(state.updatedAt));
    json["etag"] = textOrNull(state.etag);
    json["lastModified"] = textOrNull(state.lastModified);
    json["totalBytes"] = state.totalBytes ? Json(*state.totalBytes) : Json(nullptr);
    return JsonText::toQString(json.dump());
}

std::optional<PartialDownloadState> BookInstallStore::parsePartial(const QString& text) {
    const Json json = JsonText::parse(text.toUtf8());
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    PartialDownloadState state;
    if (!optionalText(json, "etag", state.etag) ||
        !optionalText(json, "lastModified", state.lastModified) ||
        !optionalInt(json, "totalBytes", state.totalBytes)) {
        return std::nullopt;
    }
    std::optional<QString> updated;
    std::optional<QDateTime> when;
    // A missing, null, non-string or unparseable updatedAt does not reject the record. The time
    // falls back to midnight on 1970-01-01 instead, which differs from the other fields, where a
    // wrong type makes the record unreadable.
    if (optionalText(json, "updatedAt", updated) && updated) {
        when = parseIso(*updated);
    }
    state.updatedAt = when ? *when : QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    return state;
}

QString BookInstallStore::manifestText(const BookDownloadManifest& manifest) {
    Json files = Json::array();
    for (const auto& file : manifest.files) {
        files.push_back(JsonText::toStd(file));
    }
    Json json = Json::object();
    json["version"] = manifest.version;
    json["files"] = std::move(files);
    json["indexRelativePath"] = JsonText::toStd(manifest.indexRelativePath);
    json["downloadedAt"] = JsonText::toStd(localIso(manifest.downloadedAt));
    json["etag"] = textOrNull(manifest.etag);
    json["lastModified"] = textOrNull(manifest.lastModified);
    json["sha256"] = textOrNull(manifest.sha256);
    json["totalBytes"] = manifest.totalBytes ? Json(*manifest.totalBytes) : Json(nullptr);
    json["bookVersion"] = textOrNull(manifest.bookVersion);
    return JsonText::toQString(json.dump());
}

std::optional<BookDownloadManifest> BookInstallStore::parseManifest(const QString& text) {
    const Json json = JsonText::parse(text.toUtf8());
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    BookDownloadManifest manifest;
    auto version = json.find("version");
    // A missing or null version reads as 1, so such a record parses but is never returned by
    // currentManifest, which wants version 3.
    if (version == json.end() || version->is_null()) {
        manifest.version = 1;
    } else if (version->is_number_integer()) {
        manifest.version = version->get<int>();
    } else {
        return std::nullopt;
    }
    auto files = json.find("files");
    // The file list is required and must hold only strings. A single non-string entry rejects the
    // whole manifest.
    if (files == json.end() || !files->is_array()) {
        return std::nullopt;
    }
    for (const auto& file : *files) {
        if (!file.is_string()) {
            return std::nullopt;
        }
        manifest.files.append(JsonText::toQString(file.get<std::string>()));
    }
    std::optional<QString> index;
    if (!optionalText(json, "indexRelativePath", index)) {
        return std::nullopt;
    }
    // A missing or null index path falls back to index.html, the same default used by indexPath.
    manifest.indexRelativePath = index.value_or(QStringLiteral("index.html"));
    std::optional<QString> downloaded;
    // downloadedAt is the one required text field: missing, null, wrongly typed or unparseable all
    // make the manifest unreadable.
    if (!optionalText(json, "downloadedAt", downloaded) || !downloaded) {
        return std::nullopt;
    }
    auto when = parseIso(*downloaded);
    if (!when) {
        return std::nullopt;
    }
    manifest.downloadedAt = *when;
    if (!optionalText(json, "etag", manifest.etag) ||
        !optionalText(json, "lastModified", manifest.lastModified) ||
        !optionalText(json, "sha256", manifest.sha256) ||
        !optionalInt(json, "totalBytes", manifest.totalBytes) ||
        !optionalText(json, "bookVersion", manifest.bookVersion)) {
        return std::nullopt;
    }
    return manifest;
}

std::optional<PartialDownloadState> BookInstallStore::readPartial(const QString& userId,
                                                                  const QString& bookId) const {
    const auto text = m_storage->getString(partialKey(userId, bookId));
    // Both a missing entry and unreadable text give nullopt, so callers cannot tell them apart.
    return text ? parsePartial(*text) : std::nullopt;
}

void BookInstallStore::writePartial(const QString& userId, const QString& bookId,
                                    const PartialDownloadState& state) {
    writeBehind(m_storage->setString(partialKey(userId, bookId), partialText(state)));
}

void BookInstallStore::removePartial(const QString& userId, const QString& bookId) {
    writeBehind(m_storage->remove(partialKey(userId, bookId)));
}

bool BookInstallStore::hasPartial(const QString& userId, const QString& bookId) const {
    // Both the store entry and the package file must exist; either one alone answers false.
    return m_storage->getString(partialKey(userId, bookId)).has_value() &&
           QFileInfo::exists(partialPackagePath(userId, bookId));
}

std::optional<BookDownloadManifest> BookInstallStore::readManifest(const QString& userId,
                                                                   const QString& bookId) const {
    const auto text = m_storage->getString(manifestKey(userId, bookId));
    return text ? parseManifest(*text) : std::nullopt;
}

std::optional<BookDownloadManifest> BookInstallStore::currentManifest(const QString& userId,
                                                                      const QString& bookId) const {
    auto manifest = readManifest(userId, bookId);
    // An older-version manifest is treated like no manifest, so installedAmong and indexPath see
    // such a book as not installed.
    if (manifest && manifest->version == BookDownloadManifest::currentVersion) {
        return manifest;
    }
    return std::nullopt;
}

void BookInstallStore::writeManifest(const QString& userId, const QString& bookId,
                                     const BookDownloadManifest& manifest) {
    writeBehind(m_storage->setString(manifestKey(userId, bookId), manifestText(manifest)));
}

void BookInstallStore::removeManifest(const QString& userId, const QString& bookId) {
    writeBehind(m_storage->remove(manifestKey(userId, bookId)));
}

QCoro::Task<> BookInstallStore::deleteWithRetry(QString path) {
    // The shared pointer is copied into the coroutine frame so the timer factory stays alive
    // across its suspensions.
    auto timers = m_timers;
    for (int attempt = 1;; ++attempt) {
        // The path is checked before every attempt, so a folder that is already gone, or that
        // disappears between attempts, ends the call without error.
        if (!QFileInfo::exists(path)) {
            co_return;
        }
        std::optional<FileSystemError> error;
        try {
            auto removing = DownloadSupport::offThread<bool>([path] {
                DownloadSupport::removeFolder(path);
                return true;
            });
            co_await std::move(removing);
            co_return;
        } catch (const FileSystemError& e) {
            // Only FileSystemError is retried, and other exceptions leave at once. Five attempts
            // are made, with waits of 150, 300, 450 and 600 ms between them; the fifth failure
            // rethrows.
            if (attempt >= 5) {
                throw;
            }
            error = e;
        }
        auto waiting = DownloadSupport::wait(timers, std::chrono::milliseconds(150 * attempt));
        co_await std::move(waiting);
    }
}

// The installed copy is moved aside, not deleted, until the new one is in its place: a book
// that cannot be replaced (its files held open) stays readable as it was.
QCoro::Task<> BookInstallStore::promote(QString unpacked, QString bookFolder, QString bookId) {
    auto timers = m_timers;
    // The aside folder is a sibling named ".old-<bookId>" in the parent of bookFolder.
    const QString aside = QFileInfo(bookFolder).absolutePath() + QStringLiteral("/.old-") + bookId;
    // The technical cause goes only to the log, and the user gets the fixed close-the-book
    // message.
    auto failPromote = [](const QString& error, const QString& os) {
        log(QStringLiteral("promote failed: %1 (%2)").arg(error, os));
        throw BookAssetDownloadException(BookDownloadMessages::closeTheBook);
    };
    try {
        // A leftover aside folder from an earlier run is cleared first. If it cannot be removed,
        // promote fails before the installed copy is touched.
        auto clearingAside = deleteWithRetry(aside);
        co_await std::move(clearingAside);
    } catch (const FileSystemError& e) {
        failPromote(e.message(), e.osError());
    }
    if (QFileInfo::exists(bookFolder)) {
        bool moved = false;
        // The rename uses the same backoff as deleteWithRetry, 150 to 600 ms, with no wait after
        // the fifth failure.
        for (int attempt = 1; attempt <= 5; ++attempt) {
            if (QDir().rename(bookFolder, aside)) {
                moved = true;
                break;
            }
            if (attempt < 5) {
                auto waiting =
                    DownloadSupport::wait(timers, std::chrono::milliseconds(150 * attempt));
                co_await std::move(waiting);
            }
        }
        if (!moved) {
            failPromote(QStringLiteral("could not move ") + bookFolder + QStringLiteral(" aside"),
                        QStringLiteral("the folder or a file inside it is in use"));
        }
    }
    if (!QDir().rename(unpacked, bookFolder)) {
        // The old copy is renamed back into place before failing. When no installed copy existed
        // there is nothing aside, and this rename simply fails; its result is not checked.
        QDir().rename(aside, bookFolder);
        failPromote(QStringLiteral("could not rename ") + unpacked,
                    QStringLiteral("rename refused"));
    }
    if (QFileInfo::exists(aside)) {
        // The old copy is removed off the GUI thread, and removeRecursively's result is ignored.
        // Anything left behind is cleared by the first step of the next promote.
        auto removing = DownloadSupport::offThread<bool>([aside] {
            QDir(aside).removeRecursively();
            return true;
        });
        co_await std::move(removing);
    }
}

QCoro::Task<bool> BookInstallStore::isInstalled(QString userId, QString bookId) {
    // A single id goes through installedAmong, so it gets the same id and manifest checks.
    auto checking = installedAmong(std::move(userId), {bookId});
    const QHash<QString, BookDownloadManifest> installed = co_await std::move(checking);
    co_return installed.contains(bookId);
}

QCoro::Task<QHash<QString, BookDownloadManifest>>
BookInstallStore::installedAmong(QString userId, QStringList bookIds) {
    struct Candidate {
        QString bookId;
        QString folder;
        QStringList files;
        BookDownloadManifest manifest;
    };
    QList<Candidate> candidates;
    // An invalid user id gives an empty result. Invalid book ids and books without a current
    // manifest are skipped silently.
    if (DownloadSupport::isValidIdentifier(userId)) {
        const QString base = booksFolder(userId) + QLatin1Char('/');
        for (const QString& bookId : bookIds) {
            if (!DownloadSupport::isValidIdentifier(bookId)) {
                continue;
            }
            const auto manifest = currentManifest(userId, bookId);
            if (!manifest) {
                continue;
            }
            QStringList files = manifest->files;
            // The index page is checked along with the listed files, so even a manifest with an
            // empty file list needs its index on disk.
            files.prepend(manifest->indexRelativePath);
            candidates.append({bookId, base + bookId, files, *manifest});
        }
    }
    if (candidates.isEmpty()) {
        co_return {};
    }
    // Candidates are captured by value, and every existence check runs off the GUI thread in one
    // pass.
    auto checking = DownloadSupport::offThread<QHash<QString, BookDownloadManifest>>([candidates] {
        QHash<QString, BookDownloadManifest> installed;
        for (const Candidate& candidate : candidates) {
            // One missing file excludes the whole book from the result.
            const bool complete = std::all_of(
                candidate.files.begin(), candidate.files.end(), [&candidate](const QString& file) {
                    return QFileInfo::exists(candidate.folder + QLatin1Char('/') + file);
                });
            if (complete) {
                installed.insert(candidate.bookId, candidate.manifest);
            }
        }
        return installed;
    });
    co_return co_await std::move(checking);
}

QString BookInstallStore::indexPath(const QString& userId, const QString& bookId) const {
    if (!DownloadSupport::isValidIdentifier(userId) ||
        !DownloadSupport::isValidIdentifier(bookId)) {
        return {};
    }
    const auto manifest = currentManifest(userId, bookId);
    // The index path is returned even when the book is not installed; without a current manifest
    // it points to index.html in the book folder.
    return bookFolder(userId, bookId) + QLatin1Char('/') +
           (manifest ? manifest->indexRelativePath : QStringLiteral("index.html"));
}
