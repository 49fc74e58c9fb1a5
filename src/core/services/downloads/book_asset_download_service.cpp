#include "core/services/downloads/book_asset_download_service.h"

#include "core/utils/log_categories.h"

#include "core/services/downloads/book_download_errors.h"
#include "core/services/downloads/download_support.h"
#include "core/utils/fire_and_forget.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

const QString noOfflineVersion = QStringLiteral("This book has no offline version to download.");
const QString emptyPackage = QStringLiteral("The book package came back empty.");
const QString interrupted = QStringLiteral("The download was interrupted. Try again to resume it.");
const QString incompleteCleared = QStringLiteral(
    "The saved download was incomplete and has been cleared. Try downloading again.");
const QString noData = QStringLiteral("This book has no data available right now.");
const QString connectionFailed =
    QStringLiteral("Download failed. Check your connection and try again.");
const QString cannotDownload = QStringLiteral("This book can't be downloaded.");
const QString refused = QStringLiteral("The server refused the download. Please try again.");
const QString webPage = QStringLiteral("The server returned a web page instead of the book file. "
                                       "Sign in again, then retry the download.");
const QString notValidFile = QStringLiteral("The downloaded book package is not a valid file. "
                                            "Please retry.");
const QString closeTheBook =
    QStringLiteral("Close the book if it is open, then try downloading again.");

QString storageErrorMessage(const QString& osError) {
    const QString os = osError.toLower();
    if (os.contains(QLatin1String("space")) || os.contains(QLatin1String("disk full"))) {
        return QStringLiteral("Not enough storage space to download this book.");
    }
    if (os.contains(QLatin1String("denied")) || os.contains(QLatin1String("permission"))) {
        return QStringLiteral("Permission denied while saving this book.");
    }
    return QStringLiteral("Could not save this book to disk. Please try again.");
}

QString keyOf(const QString& userId, const QString& bookId) {
    return userId + QLatin1Char('_') + bookId;
}

qint64 bytesOnDisk(const QString& path) {
    QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QString orNull(const QString& text) {
    return text.isNull() ? QStringLiteral("null") : text;
}

std::optional<QString> header(const HttpResponseHead& head, const QByteArray& name) {
    const QString text = head.headers.text(name);
    if (text.isNull()) {
        return std::nullopt;
    }
    return text;
}

void log(const QString& line) {
    qCDebug(lcDownloads).noquote() << line;
}

bool isPackageStatus(int status) {
    return status == 200 || status == 206 || status == 416;
}

// The first byte of "bytes a-b/n"; nothing when the header is absent or not of that form.
std::optional<qint64> contentRangeStart(const QString& header) {
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*bytes\\s+(\\d+)\\s*-.*")));
    const auto match = form.match(header);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 start = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

} // namespace

struct DownloadJob {
    QString bookId;
    QString userId;
    QString key;
    std::shared_ptr<CancelToken> cancellation = std::make_shared<CancelToken>();
    std::optional<QString> bookVersion;
    bool paused = false;
    bool cancelled = false;
    double progress = 0.0;
    BookDownloadPhase phase = BookDownloadPhase::running;
    BookDownloadStage stage = BookDownloadStage::downloading;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    qint64 receivedThisAttempt = 0;
    qint64 lastProgressStep = -1;
    BookDownloadUpdate lastUpdate;
    // SHA-256 of the first hashedBytes bytes of the package, kept while the body arrives.
    std::shared_ptr<QCryptographicHash> hash =
        std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
    qint64 hashedBytes = 0;
};

struct BookAssetDownloadService::TransferResult {
    HttpResponseHead head;
    std::optional<qint64> expected;
    bool rangeNotSatisfiable = false;
};

struct BookAssetDownloadService::Publish {
    std::optional<BookDownloadStage> stage;
    std::optional<qint64> downloadedBytes;
    std::optional<qint64> totalBytes;
    std::optional<QString> error;
    bool contentUnavailable = false;
};

BookAssetDownloadService::BookAssetDownloadService(std::shared_ptr<HttpClient> bookDownloadHttp,
                                                   std::shared_ptr<LocalStorageService> storage)
    : BookAssetDownloadService(std::move(bookDownloadHttp), std::move(storage), Options{}) {}

BookAssetDownloadService::BookAssetDownloadService(std::shared_ptr<HttpClient> bookDownloadHttp,
                                                   std::shared_ptr<LocalStorageService> storage,
                                                   Options options)
    : m_http(std::move(bookDownloadHttp))
    , m_storage(std::move(storage))
    , m_options(std::move(options))
    , m_timers(m_options.timers ? m_options.timers : TimerFactory::system())
    , m_fetcher(m_http, m_timers)
    , m_store(m_storage) {}

BookAssetDownloadService::~BookAssetDownloadService() {
    // Aborting a request may wake its pipeline at once; with m_closing set it returns without
    // touching the table (taken out here, so nothing changes it while it is walked) or the disk.
    m_closing = true;
    const auto jobs = std::exchange(m_jobs, {});
    for (const auto& job : jobs) {
        job->paused = true;
        job->cancellation->cancel();
    }
}

// ---- jobs and updates -------------------------------------------------------------------------

std::shared_ptr<DownloadJob> BookAssetDownloadService::findJob(const QString& key) const {
    for (const auto& job : m_jobs) {
        if (job->key == key) {
            return job;
        }
    }
    return {};
}

bool BookAssetDownloadService::isCurrent(const DownloadJob& job) const {
    const auto current = findJob(job.key);
    return current.get() == &job;
}

bool BookAssetDownloadService::ownsPair(const DownloadJob& job) const {
    return !job.cancelled && isCurrent(job);
}

void BookAssetDownloadService::removeJob(const std::shared_ptr<DownloadJob>& job) {
    m_jobs.removeIf([&job](const auto& other) { return other == job; });
}

void BookAssetDownloadService::publishDetached(const BookDownloadUpdate& update) {
    // Listeners run on a later pass of the loop, after the job map reflects this update.
    QMetaObject::invokeMethod(
        this, [this, update] { Q_EMIT updated(update); }, Qt::QueuedConnection);
}

void BookAssetDownloadService::publish(DownloadJob& job, BookDownloadPhase phase, double progress,
                                       const Publish& extra) {
    if (!isCurrent(job)) {
        return; // replaced or removed: its news would contradict the current job's
    }
    job.progress = std::clamp(progress, 0.0, 1.0);
    job.phase = phase;
    if (extra.stage) {
        job.stage = *extra.stage;
    }
    if (extra.downloadedBytes) {
        job.downloadedBytes = *extra.downloadedBytes;
    }
    if (extra.totalBytes) {
        job.totalBytes = *extra.totalBytes;
    }
    BookDownloadUpdate update;
    update.bookId = job.bookId;
    update.userId = job.userId;
    update.progress = job.progress;
    update.phase = phase;
    update.stage = job.stage;
    update.downloadedBytes = job.downloadedBytes;
    update.totalBytes = job.totalBytes;
    update.error = extra.error;
    update.contentUnavailable = extra.contentUnavailable;
    job.lastUpdate = update;
    publishDetached(update);
}

void BookAssetDownloadService::failJob(const std::shared_ptr<DownloadJob>& job,
                                       const QString& message, bool contentUnavailable) {
    Publish extra;
    extra.error = message;
    extra.contentUnavailable = contentUnavailable;
    publish(*job, BookDownloadPhase::failed, job->progress, extra);
    removeJob(job);
}

void BookAssetDownloadService::finishCompleted(const std::shared_ptr<DownloadJob>& job) {
    publish(*job, BookDownloadPhase::completed, 1.0, {});
    removeJob(job);
}

void BookAssetDownloadService::emitTransferProgress(DownloadJob& job, qint64 received,
                                                    std::optional<qint64> total) {
    const bool known = total && *total >= 1;
    const qint64 step = known ? received * 1000 / *total : received / (1 << 20);
    if (step == job.lastProgressStep) {
        return;
    }
    job.lastProgressStep = step;
    Publish extra;
    extra.stage = BookDownloadStage::downloading;
    extra.downloadedBytes = received;
    extra.totalBytes = known ? *total : 0;
    const double progress =
        known ? static_cast<double>(received) / static_cast<double>(*total) * 0.9 : 0.0;
    publish(job, BookDownloadPhase::running, progress, extra);
    job.downloadedBytes = received;
}

void BookAssetDownloadService::start(const QString& bookId,
                                     const std::optional<QString>& bookVersion,
                                     const QString& downloadUrl, const QString& userId) {
    const QString url = downloadUrl.trimmed();
    if (url.isEmpty()) {
        BookDownloadUpdate update;
        update.bookId = bookId;
        update.userId = userId;
        update.phase = BookDownloadPhase::failed;
        update.error = noOfflineVersion;
        publishDetached(update);
        return;
    }
    const QString key = keyOf(userId, bookId);
    auto existing = findJob(key);
    if (existing && existing->phase == BookDownloadPhase::running) {
        return;
    }
    auto job = std::make_shared<DownloadJob>();
    job->bookId = bookId;
    job->userId = userId;
    job->key = key;
    job->bookVersion = bookVersion;
    job->lastUpdate.bookId = bookId;
    job->lastUpdate.userId = userId;
    if (existing) {
        m_jobs[m_jobs.indexOf(existing)] = job;
    } else {
        m_jobs.append(job);
    }
    publish(*job, BookDownloadPhase::running, 0.0, {});
    // Runs on by itself; its frame ends with the pipeline.
    fireAndForget(run(job, url), QStringLiteral("BookDownload"), QStringLiteral("download"));
}

QCoro::Task<> BookAssetDownloadService::cancel(QString userId, QString bookId) {
    if (auto job = findJob(keyOf(userId, bookId))) {
        removeJob(job);
        job->cancelled = true;
        job->cancellation->cancel();
    }
    if (DownloadSupport::isValidIdentifier(userId) && DownloadSupport::isValidIdentifier(bookId)) {
        discardPartial(userId, bookId);
    }
    co_return;
}

void BookAssetDownloadService::pauseAll() {
    for (const auto& job : m_jobs) {
        if (job->phase == BookDownloadPhase::running) {
            job->paused = true;
            job->cancellation->cancel();
        }
    }
}

bool BookAssetDownloadService::isDownloading(const QString& userId, const QString& bookId) const {
    auto job = findJob(keyOf(userId, bookId));
    return job && job->phase == BookDownloadPhase::running;
}

QList<BookDownloadUpdate>
BookAssetDownloadService::activeDownloadsFor(const QString& userId) const {
    QList<BookDownloadUpdate> updates;
    for (const auto& job : m_jobs) {
        if (job->userId == userId) {
            updates.append(job->lastUpdate);
        }
    }
    return updates;
}

// ---- partial downloads ------------------------------------------------------------------------

void BookAssetDownloadService::discardPartial(const QString& userId, const QString& bookId) {
    QFile::remove(BookInstallStore::partialPackagePath(userId, bookId));
    QDir(BookInstallStore::partialFolder(userId, bookId)).removeRecursively();
    m_store.removePartial(userId, bookId);
}

void BookAssetDownloadService::discardIfIdle(const DownloadJob& job) {
    auto current = findJob(job.key);
    if (current && current.get() != &job) {
        return;
    }
    discardPartial(job.userId, job.bookId);
}

void BookAssetDownloadService::assertFileLooksLikeZip(const QString& path,
                                                      const HttpResponseHead& head) {
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        while (bytes.size() < 4) {
            const QByteArray piece = file.read(64 - bytes.size());
            if (piece.isEmpty()) {
                break;
            }
            bytes += piece;
        }
    }
    if (bytes.size() >= 4) {
        const auto b = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
        if (b(0) == 80 && b(1) == 75 && (b(2) == 3 || b(2) == 5) && (b(3) == 4 || b(3) == 6)) {
            return;
        }
    }
    const QString contentType = head.headers.text("content-type").toLower();
    QByteArray kept;
    QStringList values;
    for (char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        values.append(QString::number(code));
        if (code >= 9 && code <= 126) {
            kept.append(c);
        }
    }
    const QString preview = QString::fromLatin1(kept).trimmed();
    log(QStringLiteral("package is not a zip. content-type=\"%1\" status=%2 "
                       "first-bytes=[%3] preview=\"%4\"")
            .arg(contentType)
            .arg(head.statusCode)
            .arg(values.join(QStringLiteral(", ")), preview));
    if (contentType.contains(QLatin1String("html")) || preview.startsWith(QLatin1Char('<'))) {
        throw BookAssetDownloadException(webPage);
    }
    throw BookAssetDownloadException(notValidFile);
}

// ---- transfer ---------------------------------------------------------------------------------

QCoro::Task<BookAssetDownloadService::TransferResult>
BookAssetDownloadService::transfer(std::shared_ptr<DownloadJob> job, QString url) {
    const Alive self(this);
    const QString userId = job->userId;
    const QString bookId = job->bookId;
    const QString packagePath = BookInstallStore::partialPackagePath(userId, bookId);

    job->receivedThisAttempt = 0;
    const auto state = m_store.readPartial(userId, bookId);
    qint64 local = state ? bytesOnDisk(packagePath) : 0;
    const std::optional<qint64> savedTotal = state ? state->totalBytes : std::nullopt;
    job->downloadedBytes = local;
    job->totalBytes = savedTotal.value_or(0);
    if (local > 0) {
        emitTransferProgress(*job, local, savedTotal);
    }

    HttpHeaders headers;
    if (local > 0) {
        headers.set("Range", "bytes=" + QByteArray::number(local) + "-");
        if (state->etag) {
            headers.set("If-Range", state->etag->toUtf8());
        } else if (state->lastModified) {
            headers.set("If-Range", state->lastModified->toUtf8());
        }
    }
    auto opening = m_fetcher.openStream(url, job->cancellation, headers, isPackageStatus);
    std::unique_ptr<HttpBodyStream> stream = co_await std::move(opening);
    if (!self) {
        throw HttpError(HttpErrorKind::cancelled, QStringLiteral("service gone"));
    }
    const HttpResponseHead head = stream->head();
    const int status = head.statusCode;
    log(QStringLiteral("%1: HTTP %2 type=\"%3\" len=%4 range=\"%5\" (had %6 bytes "
                       "locally)")
            .arg(bookId)
            .arg(status)
            .arg(orNull(head.headers.text("content-type")),
                 orNull(head.headers.text("content-length")),
                 orNull(head.headers.text("content-range")))
            .arg(local));

    if (status == 416) {
        auto draining = stream->readAll([](const QByteArray&) { return true; });
        co_await std::move(draining);
        if (local == 0) {
            throw BookAssetDownloadException(refused);
        }
        co_return TransferResult{head, savedTotal ? savedTotal : std::optional<qint64>(local),
                                 true};
    }

    const bool resume = status == 206 && local > 0;
    if (status == 206) {
        // Bytes are only appended where they belong: a range that starts elsewhere would splice
        // two parts of the file together.
        const auto start = contentRangeStart(head.headers.text("content-range"));
        if (start && *start != (resume ? local : 0)) {
            stream->cancel();
            log(QStringLiteral("%1: range starts at byte %2, not %3 — starting "
                               "over")
                    .arg(bookId)
                    .arg(*start)
                    .arg(resume ? local : 0));
            if (!resume) {
                throw BookAssetDownloadException(notValidFile);
            }
            discardPartial(userId, bookId);
            auto again = transfer(job, url);
            co_return co_await std::move(again);
        }
    }
    if (!resume) {
        local = 0;
    }
    std::optional<qint64> expected;
    const QString contentRange = head.headers.text("content-range");
    if (!contentRange.isNull()) {
        bool ok = false;
        const qint64 size = contentRange.section(QLatin1Char('/'), -1).trimmed().toLongLong(&ok);
        if (ok && size > 0) {
            expected = size;
        }
    }
    if (!expected) {
        bool ok = false;
        const qint64 length = head.headers.text("content-length").trimmed().toLongLong(&ok);
        if (ok && length > 0) {
            expected = status == 206 ? length + local : length;
        }
    }
    if (!expected && resume) {
        expected = savedTotal;
    }
    PartialDownloadState next;
    next.updatedAt = QDateTime::currentDateTime();
    next.etag = header(head, "etag");
    next.lastModified = header(head, "last-modified");
    if (resume && state) {
        if (!next.etag) {
            next.etag = state->etag;
        }
        if (!next.lastModified) {
            next.lastModified = state->lastModified;
        }
    }
    next.totalBytes = expected;
    m_store.writePartial(userId, bookId, next);

    // The running hash must cover exactly the bytes already kept.
    if (!resume) {
        job->hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
        job->hashedBytes = 0;
    } else if (job->hashedBytes != local) {
        auto rehash = DownloadSupport::offThread<std::shared_ptr<QCryptographicHash>>([packagePath,
                                                                                       local] {
            auto hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
            QFile file(packagePath);
            if (!file.open(QIODevice::ReadOnly)) {
                throw FileSystemError(QStringLiteral("read ") + packagePath, file.errorString());
            }
            QByteArray buffer;
            qint64 left = local;
            while (left > 0) {
                buffer = file.read(std::min<qint64>(left, 1 << 20));
                if (buffer.isEmpty()) {
                    break;
                }
                hash->addData(buffer);
                left -= buffer.size();
            }
            return hash;
        });
        auto hash = co_await std::move(rehash);
        if (!self) {
            throw HttpError(HttpErrorKind::cancelled, QStringLiteral("service gone"));
        }
        job->hash = std::move(hash);
        job->hashedBytes = local;
    }

    QDir().mkpath(QFileInfo(packagePath).absolutePath());
    const QString writePath =
        m_options.packageWritePath ? m_options.packageWritePath(packagePath) : packagePath;
    QFile out(writePath);
    const auto mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                      (resume ? QIODevice::Append : QIODevice::Truncate);
    if (!out.open(mode)) {
        throw FileSystemError(QStringLiteral("open ") + writePath, out.errorString());
    }
    emitTransferProgress(*job, local, expected);

    std::exception_ptr failure;
    try {
        while (true) {
            auto reading = stream->next();
            std::optional<QByteArray> chunk = co_await std::move(reading);
            if (!self) {
                throw HttpError(HttpErrorKind::cancelled, QStringLiteral("service gone"));
            }
            if (!chunk) {
                break;
            }
            if (out.write(*chunk) != chunk->size()) {
                throw FileSystemError(QStringLiteral("write ") + writePath, out.errorString());
            }
            job->hash->addData(*chunk);
            job->hashedBytes += chunk->size();
            job->receivedThisAttempt += chunk->size();
            if (job->paused || job->cancelled) {
                break;
            }
            local += chunk->size();
            emitTransferProgress(*job, local, expected);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    out.close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return TransferResult{head, expected, false};
}

// ---- pipeline ---------------------------------------------------------------------------------

namespace {

// Errors after which another transfer attempt may continue where the last one stopped.
bool isRetryable(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        return e.kind() != HttpErrorKind::cancelled;
    } catch (...) {
        return false;
    }
}

QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        return httpErrorKindName(e.kind()) + QLatin1Char(' ') + e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QCoro::Task<> BookAssetDownloadService::run(std::shared_ptr<DownloadJob> job, QString url) {
    const Alive self(this);
    const QString userId = job->userId;
    const QString bookId = job->bookId;
    std::exception_ptr failure;
    try {
        if (!DownloadSupport::isValidIdentifier(userId)) {
            throw InvalidIdentifierError("userId");
        }
        if (!DownloadSupport::isValidIdentifier(bookId)) {
            throw InvalidIdentifierError("bookId");
        }
        const QString packagePath = BookInstallStore::partialPackagePath(userId, bookId);
        const QString unpackFolder = BookInstallStore::partialFolder(userId, bookId);

        int resumptions = 0;
        TransferResult result;
        while (true) {
            std::exception_ptr attemptError;
            try {
                auto attempt = transfer(job, url);
                result = co_await std::move(attempt);
            } catch (...) {
                attemptError = std::current_exception();
            }
            if (!self) {
                co_return;
            }
            if (!attemptError) {
                break;
            }
            if (!isRetryable(attemptError) || job->cancelled || job->paused ||
                job->receivedThisAttempt == 0 || resumptions >= maxResumptions) {
                std::rethrow_exception(attemptError);
            }
            resumptions += 1;
            log(QStringLiteral("%1: connection dropped after %2 bytes (%3) — "
                               "resuming (#%4)")
                    .arg(bookId)
                    .arg(job->downloadedBytes)
                    .arg(describe(attemptError))
                    .arg(resumptions));
            auto pause = DownloadSupport::wait(m_timers, resumeDelay, job->cancellation);
            co_await std::move(pause);
            if (!self) {
                co_return;
            }
            if (job->cancellation->isCancelled()) {
                throw HttpError(HttpErrorKind::cancelled, QStringLiteral("cancelled"));
            }
        }

        const auto etag = header(result.head, "etag");
        const auto lastModified = header(result.head, "last-modified");
        const qint64 onDisk = bytesOnDisk(packagePath);
        job->downloadedBytes = onDisk;
        job->totalBytes = result.expected.value_or(onDisk);
        if (job->cancelled) {
            discardIfIdle(*job);
            removeJob(job);
            co_return;
        }
        if (job->paused) {
            job->phase = BookDownloadPhase::paused;
            publish(*job, BookDownloadPhase::paused, job->progress, {});
            co_return;
        }
        if (onDisk == 0) {
            throw BookAssetDownloadException(emptyPackage);
        }
        try {
            assertFileLooksLikeZip(packagePath, result.head);
        } catch (const BookAssetDownloadException&) {
            // A finished answer that is no archive (a sign-in page, an error text) is of no use:
            // kept, the next attempt would only ask for the bytes after it.
            discardIfIdle(*job);
            throw;
        }
        const bool incomplete = result.expected && onDisk < *result.expected;
        log(QStringLiteral("%1: %2 bytes on disk (expected %3), extracting…")
                .arg(bookId)
                .arg(onDisk)
                .arg(result.expected ? QString::number(*result.expected)
                                     : QStringLiteral("unknown")));
        Publish extracting;
        extracting.stage = BookDownloadStage::extracting;
        publish(*job, BookDownloadPhase::running, 0.9, extracting);

        QString sha256;
        if (job->hashedBytes == onDisk) {
            sha256 = QString::fromLatin1(job->hash->result().toHex());
        } else {
            auto hashing = DownloadSupport::offThread<QString>(
                [packagePath] { return DownloadSupport::sha256OfFile(packagePath); });
            sha256 = co_await std::move(hashing);
            if (!self) {
                co_return;
            }
        }

        auto clearing = deleteWithRetry(unpackFolder);
        co_await std::move(clearing);
        if (!self) {
            co_return;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        ExtractedBook extracted;
        std::optional<BookArchiveException> archiveError;
        try {
            auto extracting = BookArchiveExtractor::extract(unpackFolder, packagePath,
                                                            m_options.extractionLimits);
            extracted = co_await std::move(extracting);
        } catch (const BookArchiveException& e) {
            archiveError = e;
        }
        if (!self) {
            co_return;
        }
        if (archiveError) {
            log(QStringLiteral("%1 extraction failed after %2ms: %3")
                    .arg(bookId)
                    .arg(elapsed.elapsed())
                    .arg(archiveError->text()));
            if (incomplete && !result.rangeNotSatisfiable) {
                failJob(job, interrupted);
                co_return;
            }
            if (incomplete) {
                discardIfIdle(*job);
                failJob(job, incompleteCleared);
                co_return;
            }
            // All of it arrived and it still does not unpack: the next attempt starts from byte
            // 0. The diagnostics report beside it stays.
            discardIfIdle(*job);
            throw *archiveError;
        }
        const QString bookFolder = BookInstallStore::bookFolder(userId, bookId);
        log(QStringLiteral("%1 extracted %2 files in %3ms, index=%4")
                .arg(bookId)
                .arg(extracted.files.size())
                .arg(elapsed.elapsed())
                .arg(bookFolder + QLatin1Char('/') + extracted.indexRelativePath));
        Publish verifying;
        verifying.stage = BookDownloadStage::verifying;
        publish(*job, BookDownloadPhase::running, 0.97, verifying);
        if (job->cancelled) {
            discardIfIdle(*job);
            removeJob(job);
            co_return;
        }

        log(QStringLiteral("%1 promoting to %2").arg(bookId, bookFolder));
        auto promoting = promote(unpackFolder, bookFolder, bookId);
        co_await std::move(promoting);
        if (!self) {
            co_return;
        }
        if (!ownsPair(*job)) {
            // Cancelled or replaced while the folders were swapped: the pair's record, package
            // and manifest now belong to whoever came after.
            removeJob(job);
            co_return;
        }
        log(QStringLiteral("%1 promoted, writing manifest").arg(bookId));

        BookDownloadManifest manifest;
        manifest.files = extracted.files;
        manifest.indexRelativePath = extracted.indexRelativePath;
        manifest.downloadedAt = QDateTime::currentDateTime();
        manifest.etag = etag;
        manifest.lastModified = lastModified;
        manifest.sha256 = sha256;
        manifest.totalBytes = result.expected.value_or(onDisk);
        manifest.bookVersion = job->bookVersion;
        m_store.writeManifest(userId, bookId, manifest);
        m_store.removePartial(userId, bookId);
        // Unlinking a large package can take a while on some file systems. It is moved out of
        // the way first, so a download of the same book started meanwhile keeps its own file.
        const QString finished = packagePath + QStringLiteral(".installed");
        QFile::remove(finished);
        const QString doomed = QFile::rename(packagePath, finished) ? finished : packagePath;
        auto removing =
            DownloadSupport::offThread<bool>([doomed] { return QFile::remove(doomed); });
        co_await std::move(removing);
        if (!self) {
            co_return;
        }
        finishCompleted(job);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BookArchiveException& e) {
        log(QStringLiteral("%1 archive error: %2").arg(bookId, e.message()));
        failJob(job, e.message());
    } catch (const BookAssetDownloadException& e) {
        log(QStringLiteral("%1 failed: %2").arg(bookId, e.message()));
        failJob(job, e.message());
    } catch (const FileSystemError& e) {
        log(QStringLiteral("%1 filesystem error: %2 (os: %3)")
                .arg(bookId, e.message(), e.osError()));
        failJob(job, storageErrorMessage(e.osError()));
    } catch (const HttpError& e) {
        if (e.kind() == HttpErrorKind::cancelled) {
            if (job->paused && !job->cancelled) {
                job->phase = BookDownloadPhase::paused;
                publish(*job, BookDownloadPhase::paused, job->progress, {});
            } else {
                discardIfIdle(*job);
                removeJob(job);
            }
        } else if (e.kind() == HttpErrorKind::receiveTimeout) {
            log(QStringLiteral("%1 stalled: no data received").arg(bookId));
            failJob(job, connectionFailed);
        } else {
            const auto status = e.statusCode();
            log(QStringLiteral("%1 network error: %2 %3 (status %4)")
                    .arg(bookId, httpErrorKindName(e.kind()), e.message(),
                         status ? QString::number(*status) : QStringLiteral("null")));
            if (status == 404) {
                failJob(job, noData, true);
            } else {
                failJob(job, connectionFailed);
            }
        }
    } catch (const InvalidIdentifierError&) {
        failJob(job, cannotDownload);
    } catch (const std::exception& e) {
        log(QStringLiteral("%1 unexpected error: %2").arg(bookId, QString::fromUtf8(e.what())));
        failJob(job, connectionFailed);
    } catch (...) {
        log(QStringLiteral("%1 unexpected error: unknown").arg(bookId));
        failJob(job, connectionFailed);
    }
}

// ---- installed books --------------------------------------------------------------------------

QCoro::Task<> BookAssetDownloadService::deleteWithRetry(QString path) {
    auto timers = m_timers;
    for (int attempt = 1;; ++attempt) {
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
QCoro::Task<> BookAssetDownloadService::promote(QString unpacked, QString bookFolder,
                                                QString bookId) {
    const Alive self(this);
    auto timers = m_timers;
    const QString aside = QFileInfo(bookFolder).absolutePath() + QStringLiteral("/.old-") + bookId;
    auto failPromote = [](const QString& error, const QString& os) {
        log(QStringLiteral("promote failed: %1 (%2)").arg(error, os));
        throw BookAssetDownloadException(closeTheBook);
    };
    try {
        auto clearingAside = deleteWithRetry(aside);
        co_await std::move(clearingAside);
    } catch (const FileSystemError& e) {
        failPromote(e.message(), e.osError());
    }
    if (QFileInfo::exists(bookFolder)) {
        bool moved = false;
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
        QDir().rename(aside, bookFolder);
        failPromote(QStringLiteral("could not rename ") + unpacked,
                    QStringLiteral("rename refused"));
    }
    if (QFileInfo::exists(aside)) {
        auto removing = DownloadSupport::offThread<bool>([aside] {
            QDir(aside).removeRecursively();
            return true;
        });
        co_await std::move(removing);
    }
    Q_UNUSED(self);
}

QCoro::Task<bool> BookAssetDownloadService::isDownloaded(QString userId, QString bookId) {
    if (!DownloadSupport::isValidIdentifier(userId) ||
        !DownloadSupport::isValidIdentifier(bookId)) {
        co_return false;
    }
    const auto manifest = m_store.currentManifest(userId, bookId);
    if (!manifest) {
        co_return false;
    }
    const QString folder = BookInstallStore::bookFolder(userId, bookId);
    QStringList files = manifest->files;
    files.prepend(manifest->indexRelativePath);
    auto checking = DownloadSupport::offThread<bool>([folder, files] {
        for (const QString& file : files) {
            if (!QFileInfo::exists(folder + QLatin1Char('/') + file)) {
                return false;
            }
        }
        return true;
    });
    co_return co_await std::move(checking);
}

QCoro::Task<QString> BookAssetDownloadService::localIndexPath(QString userId, QString bookId) {
    if (!DownloadSupport::isValidIdentifier(userId) ||
        !DownloadSupport::isValidIdentifier(bookId)) {
        co_return QString();
    }
    const auto manifest = m_store.currentManifest(userId, bookId);
    co_return BookInstallStore::bookFolder(userId, bookId) + QLatin1Char('/') +
        (manifest ? manifest->indexRelativePath : QStringLiteral("index.html"));
}

QCoro::Task<std::optional<QDateTime>> BookAssetDownloadService::downloadedAt(QString userId,
                                                                             QString bookId) {
    const auto manifest = m_store.readManifest(userId, bookId);
    co_return manifest ? std::optional<QDateTime>(manifest->downloadedAt) : std::nullopt;
}

QCoro::Task<std::optional<qint64>> BookAssetDownloadService::downloadedSize(QString userId,
                                                                            QString bookId) {
    const auto manifest = m_store.readManifest(userId, bookId);
    co_return manifest ? manifest->totalBytes : std::nullopt;
}

QCoro::Task<std::optional<QString>>
BookAssetDownloadService::downloadedBookVersion(QString userId, QString bookId) {
    const auto manifest = m_store.readManifest(userId, bookId);
    co_return manifest ? manifest->bookVersion : std::nullopt;
}

QCoro::Task<> BookAssetDownloadService::removeDownload(QString userId, QString bookId) {
    if (!DownloadSupport::isValidIdentifier(userId) ||
        !DownloadSupport::isValidIdentifier(bookId)) {
        throw std::invalid_argument("Invalid identifier");
    }
    const Alive self(this);
    auto cancelling = cancel(userId, bookId);
    co_await std::move(cancelling);
    auto deleting = deleteWithRetry(BookInstallStore::bookFolder(userId, bookId));
    co_await std::move(deleting);
    if (self) {
        m_store.removeManifest(userId, bookId);
    }
}

QCoro::Task<> BookAssetDownloadService::resumeInterrupted(QString userId, QList<ResumeItem> items) {
    const Alive self(this);
    for (const ResumeItem& item : items) {
        if (!self) {
            co_return;
        }
        if (item.downloadUrl.trimmed().isEmpty() || isDownloading(userId, item.bookId)) {
            continue;
        }
        if (!DownloadSupport::isValidIdentifier(userId) ||
            !DownloadSupport::isValidIdentifier(item.bookId)) {
            continue;
        }
        auto checking = isDownloaded(userId, item.bookId);
        const bool installed = co_await std::move(checking);
        if (!self) {
            co_return;
        }
        if (!installed && m_store.hasPartial(userId, item.bookId) &&
            !isDownloading(userId, item.bookId)) {
            start(item.bookId, item.bookVersion, item.downloadUrl, userId);
        }
    }
}
