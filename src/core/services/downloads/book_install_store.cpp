#include "core/services/downloads/book_install_store.h"

#include "core/services/storage/local_storage_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Stored times are local and carry no zone designator.
QString localIso(const QDateTime& time) {
    return time.toLocalTime().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseIso(const QString& text) {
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

BookInstallStore::BookInstallStore(std::shared_ptr<LocalStorageService> storage)
    : m_storage(std::move(storage)) {}

QString BookInstallStore::booksFolder(const QString& userId) {
    const QString path = AppPaths::applicationSupportDir() + QStringLiteral("/books/") + userId;
    QDir().mkpath(path);
    return path;
}

QString BookInstallStore::bookFolder(const QString& userId, const QString& bookId) {
    return booksFolder(userId) + QLatin1Char('/') + bookId;
}

QString BookInstallStore::partialPackagePath(const QString& userId, const QString& bookId) {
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
    if (version == json.end() || version->is_null()) {
        manifest.version = 1;
    } else if (version->is_number_integer()) {
        manifest.version = version->get<int>();
    } else {
        return std::nullopt;
    }
    auto files = json.find("files");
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
    manifest.indexRelativePath = index.value_or(QStringLiteral("index.html"));
    std::optional<QString> downloaded;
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
