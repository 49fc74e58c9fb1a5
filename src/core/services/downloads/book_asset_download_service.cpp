/*
 * Runs one download pipeline per (user, book) key. start() puts a job in m_jobs and launches run()
 * as a detached coroutine. run() loops transfer attempts through m_transfer, resuming after
 * dropped connections, then checks, hashes and unpacks the package into the partial folder,
 * promotes that folder to the book folder and writes the manifest through m_store. cancel,
 * pauseAll and the destructor only set flags on the job and fire its cancellation; run() reads
 * those flags after each await to choose between paused, discarded and failed. Every state change
 * goes through publish(), which speaks only for the job currently in the table.
 */
#include "core/services/downloads/book_asset_download_service.h"

#include "core/utils/log_categories.h"

#include "core/services/downloads/book_download_errors.h"
#include "core/services/downloads/book_download_messages.h"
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

// Matches lower-cased substrings of the OS text, testing space before permission, so a text
// holding both gives the storage message; e.g. "No space left on device" contains "space" and
// yields the first message.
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

// Job-table key, e.g. user "u1" and book "b7" give "u1_b7".
QString keyOf(const QString& userId, const QString& bookId) {
    return userId + QLatin1Char('_') + bookId;
}

void log(const QString& line) {
    qCDebug(lcDownloads).noquote() << line;
}

// The first byte of "bytes a-b/n"; nothing when the header is absent or not of that form.

} // namespace

// Each unset field leaves the job's stored value unchanged. error and contentUnavailable go only
// into the update being built and are never copied onto the job's own fields.
struct BookAssetDownloadService::Publish {
    std::optional<BookDownloadStage> stage;
    std::optional<qint64> downloadedBytes;
    std::optional<qint64> totalBytes;
    std::optional<QString> error;
    bool contentUnavailable = false;
};

// Delegates with default Options: system timers, default extraction limits and no write-path hook.
BookAssetDownloadService::BookAssetDownloadService(std::shared_ptr<HttpClient> bookDownloadHttp,
                                                   std::shared_ptr<LocalStorageService> storage)
    : BookAssetDownloadService(std::move(bookDownloadHttp), std::move(storage), Options{}) {}

// Members initialise in header declaration order: m_timers is set before m_fetcher and m_store
// receive it, and both are built before m_transfer is constructed from them, so that order must be
// kept.
BookAssetDownloadService::BookAssetDownloadService(std::shared_ptr<HttpClient> bookDownloadHttp,
                                                   std::shared_ptr<LocalStorageService> storage,
                                                   Options options)
    : m_http(std::move(bookDownloadHttp))
    , m_storage(std::move(storage))
    , m_options(std::move(options))
    , m_timers(m_options.timers ? m_options.timers : TimerFactory::system())
    , m_fetcher(m_http, m_timers)
    , m_store(m_storage, m_timers)
    , m_transfer(m_fetcher, m_store, m_options.packageWritePath) {}

BookAssetDownloadService::~BookAssetDownloadService() {
    // Aborting a request may wake its pipeline at once; with m_closing set it returns without
    // touching the table (taken out here, so nothing changes it while it is walked) or the disk.
    m_closing = true;
    const auto jobs = std::exchange(m_jobs, {});
    for (const auto& job : jobs) {
        // Marked paused rather than cancelled, so a pipeline that still reaches its flag checks
        // takes the pause path, which keeps the partial package, instead of discarding it.
        job->paused = true;
        job->cancellation->cancel();
    }
}

// ---- jobs and updates -------------------------------------------------------------------------

std::shared_ptr<DownloadJob> BookAssetDownloadService::findJob(const QString& key) const {
    // Linear scan returning an empty pointer when nothing matches; start() replaces an existing
    // entry in place, so there is at most one job per key.
    for (const auto& job : m_jobs) {
        if (job->key == key) {
            return job;
        }
    }
    return {};
}

// Compares identity, not key: a job that was replaced by a newer one with the same key, or removed
// from the table, is no longer current.
bool BookAssetDownloadService::isCurrent(const DownloadJob& job) const {
    const auto current = findJob(job.key);
    return current.get() == &job;
}

bool BookAssetDownloadService::ownsPair(const DownloadJob& job) const {
    return !job.cancelled && isCurrent(job);
}

// Removes by pointer identity, so removing an already replaced job leaves its successor untouched.
void BookAssetDownloadService::removeJob(const std::shared_ptr<DownloadJob>& job) {
    m_jobs.removeIf([&job](const auto& other) { return other == job; });
}

// The update is captured by value, so the caller's copy may go out of scope before the queued emit
// runs.
void BookAssetDownloadService::publishDetached(const BookDownloadUpdate& update) {
    // Listeners run on a later pass of the loop, after the job map reflects this update.
    QMetaObject::invokeMethod(
        this, [this, update] { Q_EMIT updated(update); }, Qt::QueuedConnection);
}

// Progress is clamped, e.g. 1.2 becomes 1.0. The full update is also kept in lastUpdate, which is
// what activeDownloadsFor reports, including any error text.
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

// Publishes before removing: once the job is out of the table, isCurrent fails and publish would
// silently drop the failure.
void BookAssetDownloadService::failJob(const std::shared_ptr<DownloadJob>& job,
                                       const QString& message, bool contentUnavailable) {
    Publish extra;
    extra.error = message;
    extra.contentUnavailable = contentUnavailable;
    publish(*job, BookDownloadPhase::failed, job->progress, extra);
    removeJob(job);
}

// Same order as failJob: the completed update must go out while the job is still current.
void BookAssetDownloadService::finishCompleted(const std::shared_ptr<DownloadJob>& job) {
    publish(*job, BookDownloadPhase::completed, 1.0, {});
    removeJob(job);
}

// Throttles updates to one per step. With a known total the step is per mille: 5,000,000 of
// 10,000,000 bytes gives step 500, and nothing more is published until step 501. With an unknown
// total, or a total below 1 (which also avoids dividing by zero), the step is one per MiB:
// 3,500,000 bytes gives step 3.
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
    // The transfer fills 0 to 0.9 of the bar, leaving 0.9 to 1.0 for extracting, verifying and
    // completion; with an unknown total the bar stays at 0.
    const double progress =
        known ? static_cast<double>(received) / static_cast<double>(*total) * 0.9 : 0.0;
    publish(job, BookDownloadPhase::running, progress, extra);
    // Set again after publish because publish skips a job that is no longer current; this keeps
    // the byte count on the job even then.
    job.downloadedBytes = received;
}

// alive goes through the Alive wrapper; progress and discardPartial capture this directly and are
// valid only while alive returns true.
BookPackageTransfer::Hooks BookAssetDownloadService::transferHooks() {
    BookPackageTransfer::Hooks hooks;
    hooks.alive = [alive = Alive(this)] { return bool(alive); };
    hooks.progress = [this](DownloadJob& job, qint64 received, std::optional<qint64> total) {
        emitTransferProgress(job, received, total);
    };
    hooks.discardPartial = [this](const QString& userId, const QString& bookId) {
        discardPartial(userId, bookId);
    };
    return hooks;
}

void BookAssetDownloadService::start(const QString& bookId,
                                     const std::optional<QString>& bookVersion,
                                     const QString& downloadUrl, const QString& userId) {
    const QString url = downloadUrl.trimmed();
    // A blank URL fails without creating a job. The update is sent straight through
    // publishDetached, because publish needs a job in the table.
    if (url.isEmpty()) {
        BookDownloadUpdate update;
        update.bookId = bookId;
        update.userId = userId;
        update.phase = BookDownloadPhase::failed;
        update.error = BookDownloadMessages::noOfflineVersion;
        publishDetached(update);
        return;
    }
    const QString key = keyOf(userId, bookId);
    auto existing = findJob(key);
    // A running job for the pair is left alone. A paused or otherwise listed job is replaced in
    // the same slot, keeping its place in the report order, and the old job's publishes are then
    // dropped because it is no longer current.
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
    // The first update resets the bar to 0 with phase running, so listeners see the restart before
    // any bytes arrive.
    publish(*job, BookDownloadPhase::running, 0.0, {});
    // Runs on by itself; its frame ends with the pipeline.
    fireAndForget(run(job, url), QStringLiteral("BookDownload"), QStringLiteral("download"));
}

QCoro::Task<> BookAssetDownloadService::cancel(QString userId, QString bookId) {
    // Removes the job before firing the cancellation, so the woken pipeline is both cancelled and
    // out of the table and publishes nothing further.
    if (auto job = findJob(keyOf(userId, bookId))) {
        removeJob(job);
        job->cancelled = true;
        job->cancellation->cancel();
    }
    // Partial files are discarded even when no job exists, e.g. for a paused download that was
    // already removed. Malformed ids are skipped so no path is ever built from them.
    if (DownloadSupport::isValidIdentifier(userId) && DownloadSupport::isValidIdentifier(bookId)) {
        discardPartial(userId, bookId);
    }
    co_return;
}

// Only running jobs are touched. The paused flag, as opposed to cancelled, makes run() publish the
// paused phase and keep the bytes on disk.
void BookAssetDownloadService::pauseAll() {
    for (const auto& job : m_jobs) {
        if (job->phase == BookDownloadPhase::running) {
            job->paused = true;
            job->cancellation->cancel();
        }
    }
}

// A paused job stays in the table but counts as not downloading, so start() and resumeInterrupted
// may start it again.
bool BookAssetDownloadService::isDownloading(const QString& userId, const QString& bookId) const {
    auto job = findJob(keyOf(userId, bookId));
    return job && job->phase == BookDownloadPhase::running;
}

QList<BookDownloadUpdate>
BookAssetDownloadService::activeDownloadsFor(const QString& userId) const {
    // Includes every job still in the table for the user, i.e. running and paused ones; failed,
    // completed and cancelled jobs have already been removed.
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
    // Removes the package file, the unpack folder and the store's partial record, ignoring the
    // file-system results.
    QFile::remove(BookInstallStore::partialPackagePath(userId, bookId));
    QDir(BookInstallStore::partialFolder(userId, bookId)).removeRecursively();
    m_store.removePartial(userId, bookId);
}

// Also discards when no job holds the key at all, e.g. after cancel() or failJob removed it; skips
// only when a different job now owns the pair.
void BookAssetDownloadService::discardIfIdle(const DownloadJob& job) {
    auto current = findJob(job.key);
    if (current && current.get() != &job) {
        return;
    }
    discardPartial(job.userId, job.bookId);
}

// ---- pipeline ---------------------------------------------------------------------------------

namespace {

// Errors after which another transfer attempt may continue where the last one stopped.
bool isRetryable(const std::exception_ptr& error) {
    // Only HTTP errors other than cancellation allow another attempt; file-system, archive and all
    // other errors end the job at once.
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        return e.kind() != HttpErrorKind::cancelled;
    } catch (...) {
        return false;
    }
}

// Used only for the resume log line.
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
    // self is checked after every co_await; once it is false the pipeline returns without touching
    // the table or the disk.
    const Alive self(this);
    const QString userId = job->userId;
    const QString bookId = job->bookId;
    std::exception_ptr failure;
    try {
        // Ids are validated before any path is built from them.
        if (!DownloadSupport::isValidIdentifier(userId)) {
            throw InvalidIdentifierError("userId");
        }
        if (!DownloadSupport::isValidIdentifier(bookId)) {
            throw InvalidIdentifierError("bookId");
        }
        const QString packagePath = BookInstallStore::partialPackagePath(userId, bookId);
        const QString unpackFolder = BookInstallStore::partialFolder(userId, bookId);

        int resumptions = 0;
        BookPackageTransfer::Result result;
        while (true) {
            std::exception_ptr attemptError;
            try {
                // Each attempt gets a fresh set of hooks from transferHooks().
                auto attempt = m_transfer.run(job, url, transferHooks());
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
            // Retries only if the error is retryable, the job is neither cancelled nor paused, the
            // attempt received at least one byte, and fewer than 20 resumptions were made. An
            // attempt that failed before any byte arrived is rethrown at once, so a server
            // refusing outright does not cycle twenty times.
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
            // The wait shares the job's cancellation, so a cancel or pause during the 2-second
            // delay ends it early. The check below turns that into a cancelled HttpError for the
            // outer handler.
            auto pause = DownloadSupport::wait(m_timers, resumeDelay, job->cancellation);
            co_await std::move(pause);
            if (!self) {
                co_return;
            }
            if (job->cancellation->isCancelled()) {
                throw HttpError(HttpErrorKind::cancelled, QStringLiteral("cancelled"));
            }
        }

        // Headers come from the last, successful attempt.
        const auto etag = DownloadSupport::headerValue(result.head, "etag");
        const auto lastModified = DownloadSupport::headerValue(result.head, "last-modified");
        // Sizes are taken from the file rather than from counters, since resumed attempts add to
        // the same file; totalBytes falls back to that size when the expected length is unknown.
        const qint64 onDisk = DownloadSupport::bytesOnDisk(packagePath);
        job->downloadedBytes = onDisk;
        job->totalBytes = result.expected.value_or(onDisk);
        // Cancelled is tested before paused, so a job marked both is discarded.
        if (job->cancelled) {
            discardIfIdle(*job);
            removeJob(job);
            co_return;
        }
        // The job stays in the table with phase paused, and its bytes stay on disk for a later
        // start.
        if (job->paused) {
            job->phase = BookDownloadPhase::paused;
            publish(*job, BookDownloadPhase::paused, job->progress, {});
            co_return;
        }
        // An empty file fails the job; the partial is not discarded here.
        if (onDisk == 0) {
            throw BookAssetDownloadException(BookDownloadMessages::emptyPackage);
        }
        try {
            BookPackageTransfer::checkLooksLikeZip(packagePath, result.head);
        } catch (const BookAssetDownloadException&) {
            // A finished answer that is no archive (a sign-in page, an error text) is of no use:
            // kept, the next attempt would only ask for the bytes after it.
            discardIfIdle(*job);
            throw;
        }
        // Incomplete means fewer bytes than announced, e.g. expected 10,000,000 but 9,200,000 on
        // disk. Extraction is still tried.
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
        // The streamed hash is reused only when it covered exactly the bytes on disk; otherwise
        // the whole file is hashed on the thread pool.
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

        // The unpack folder is cleared first, so files from an earlier attempt cannot join this
        // file list.
        auto clearing = m_store.deleteWithRetry(unpackFolder);
        co_await std::move(clearing);
        if (!self) {
            co_return;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        ExtractedBook extracted;
        // The archive error is held and handled after the self check, so a closing service neither
        // logs nor fails the job.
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
            // Incomplete and the server did not refuse the range: the partial is kept, so a later
            // start can ask for the rest. Incomplete with the range refused: the kept bytes cannot
            // be resumed, so they are discarded. Complete but unpackable: discarded and rethrown
            // to the archive handler.
            if (incomplete && !result.rangeNotSatisfiable) {
                failJob(job, BookDownloadMessages::interrupted);
                co_return;
            }
            if (incomplete) {
                discardIfIdle(*job);
                failJob(job, BookDownloadMessages::incompleteCleared);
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
        // Last cancellation check before the folders are swapped.
        if (job->cancelled) {
            discardIfIdle(*job);
            removeJob(job);
            co_return;
        }

        log(QStringLiteral("%1 promoting to %2").arg(bookId, bookFolder));
        auto promoting = m_store.promote(unpackFolder, bookFolder, bookId);
        co_await std::move(promoting);
        if (!self) {
            co_return;
        }
        // ownsPair is read after the await, because cancel() or start() may have run while the
        // promotion was in progress.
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
        // The manifest is written before the partial record is removed, so an interruption between
        // the two leaves a record that the install check can still weigh.
        m_store.writeManifest(userId, bookId, manifest);
        m_store.removePartial(userId, bookId);
        // Unlinking a large package can take a while on some file systems. It is moved out of
        // the way first, so a download of the same book started meanwhile keeps its own file.
        const QString finished = packagePath + QStringLiteral(".installed");
        QFile::remove(finished);
        // If the rename fails, the package is removed under its own path instead.
        const QString doomed = QFile::rename(packagePath, finished) ? finished : packagePath;
        auto removing =
            DownloadSupport::offThread<bool>([doomed] { return QFile::remove(doomed); });
        // The result of the removal is ignored; completion does not depend on it.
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
    // Handlers are tried in order, with std::exception and the catch-all last, so the specific
    // types must stay above them.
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
        // The user sees the mapped message; the raw OS text goes only to the log.
        failJob(job, storageErrorMessage(e.osError()));
    } catch (const HttpError& e) {
        // A cancellation from pauseAll publishes paused and keeps the job. Otherwise (cancel() or
        // a woken wait) the partial is discarded if idle and the job leaves without an update.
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
            failJob(job, BookDownloadMessages::connectionFailed);
        } else {
            const auto status = e.statusCode();
            log(QStringLiteral("%1 network error: %2 %3 (status %4)")
                    .arg(bookId, httpErrorKindName(e.kind()), e.message(),
                         status ? QString::number(*status) : QStringLiteral("null")));
            // Only a 404 marks the content unavailable; every other status, or none, gives the
            // connection-failed message.
            if (status == 404) {
                failJob(job, BookDownloadMessages::noData, true);
            } else {
                failJob(job, BookDownloadMessages::connectionFailed);
            }
        }
    } catch (const InvalidIdentifierError&) {
        // Malformed ids give the cannotDownload message.
        failJob(job, BookDownloadMessages::cannotDownload);
    } catch (const std::exception& e) {
        log(QStringLiteral("%1 unexpected error: %2").arg(bookId, QString::fromUtf8(e.what())));
        failJob(job, BookDownloadMessages::connectionFailed);
    } catch (...) {
        log(QStringLiteral("%1 unexpected error: unknown").arg(bookId));
        failJob(job, BookDownloadMessages::connectionFailed);
    }
}

// ---- installed books --------------------------------------------------------------------------

QCoro::Task<bool> BookAssetDownloadService::isDownloaded(QString userId, QString bookId) {
    // Forwards to the store, which answers for malformed ids without touching the disk.
    return m_store.isInstalled(std::move(userId), std::move(bookId));
}

QCoro::Task<QHash<QString, BookDownloadManifest>>
BookAssetDownloadService::downloadedAmong(QString userId, QStringList bookIds) {
    return m_store.installedAmong(std::move(userId), std::move(bookIds));
}

// The index path is read on the calling thread.
QCoro::Task<QString> BookAssetDownloadService::localIndexPath(QString userId, QString bookId) {
    co_return m_store.indexPath(userId, bookId);
}

QCoro::Task<std::optional<QDateTime>> BookAssetDownloadService::downloadedAt(QString userId,
                                                                             QString bookId) {
    // The manifest is read on the calling thread; no manifest gives nullopt.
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
    // Ids are checked before anything is cancelled or deleted.
    if (!DownloadSupport::isValidIdentifier(userId) ||
        !DownloadSupport::isValidIdentifier(bookId)) {
        throw std::invalid_argument("Invalid identifier");
    }
    const Alive self(this);
    // The job is cancelled first, so no pipeline promotes into the folder while it is deleted; the
    // manifest goes only if the service is still alive afterwards.
    auto cancelling = cancel(userId, bookId);
    co_await std::move(cancelling);
    auto deleting = m_store.deleteWithRetry(BookInstallStore::bookFolder(userId, bookId));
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
        // Skips items with no URL or with a job already running for the pair.
        if (item.downloadUrl.trimmed().isEmpty() || isDownloading(userId, item.bookId)) {
            continue;
        }
        if (!DownloadSupport::isValidIdentifier(userId) ||
            !DownloadSupport::isValidIdentifier(item.bookId)) {
            continue;
        }
        // Few books have a partial download, and asking costs nothing; the install check goes
        // to the disk (a library holds thousands of books).
        if (!m_store.hasPartial(userId, item.bookId)) {
            continue;
        }
        auto checking = isDownloaded(userId, item.bookId);
        const bool installed = co_await std::move(checking);
        if (!self) {
            co_return;
        }
        // Rechecked after the await, because during it another call may have started the book or
        // removed its partial record.
        if (!installed && m_store.hasPartial(userId, item.bookId) &&
            !isDownloading(userId, item.bookId)) {
            start(item.bookId, item.bookVersion, item.downloadUrl, userId);
        }
    }
}
