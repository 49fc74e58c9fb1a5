/*
 * Streams a book package over HTTP into the partial package file and resumes earlier bytes when it
 * can. It uses BookInstallStore's partial state for the Range and If-Range headers, then records
 * the response's validators and expected size before reading the body. A SHA-256 hash kept on the
 * job always covers exactly the bytes kept on disk; when the job's hash does not match, the kept
 * prefix is rehashed. Progress goes through the hooks, and the alive hook is checked after every
 * suspension, so an owner that has gone away turns into a cancelled HttpError.
 */
#include "core/services/downloads/book_package_transfer.h"

#include "core/services/downloads/book_download_errors.h"
#include "core/services/downloads/book_download_messages.h"
#include "core/services/downloads/download_support.h"
#include "core/utils/log_categories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

void log(const QString& line) {
    qCDebug(lcDownloads).noquote() << line;
}

QString orNull(const QString& text) {
    // A missing header logs as "null", so it can be told apart from an empty one.
    return text.isNull() ? QStringLiteral("null") : text;
}

bool isPackageStatus(int status) {
    // These statuses are passed to openStream as the accepted ones: a full body, a partial body,
    // and a range the server cannot satisfy.
    return status == 200 || status == 206 || status == 416;
}

std::optional<qint64> contentRangeStart(const QString& header) {
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*bytes\\s+(\\d+)\\s*-.*")));
    const auto match = form.match(header);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 start = match.captured(1).toLongLong(&ok);
    // A start too large for qint64 fails the conversion and also gives nullopt.
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

} // namespace

BookPackageTransfer::BookPackageTransfer(ResilientAssetFetcher& fetcher, BookInstallStore& store,
                                         std::function<QString(const QString&)> packageWritePath)
    : m_fetcher(fetcher)
    , m_store(store)
    , m_packageWritePath(std::move(packageWritePath)) {}

void BookPackageTransfer::checkLooksLikeZip(const QString& path, const HttpResponseHead& head) {
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        // Reads continue until at least four bytes are collected, taking at most 64 in all. An
        // empty or unreadable file ends with fewer than four bytes, which counts as not a package.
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
        // The file is accepted only when its four leading bytes match the pattern tested here.
        if (b(0) == 80 && b(1) == 75 && (b(2) == 3 || b(2) == 5) && (b(3) == 4 || b(3) == 6)) {
            return;
        }
    }
    const QString contentType = head.headers.text("content-type").toLower();
    QByteArray kept;
    QStringList values;
    // Every byte is logged as a decimal number, but only codes from tab to '~' go into the text
    // preview.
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
        throw BookAssetDownloadException(BookDownloadMessages::webPage);
    }
    throw BookAssetDownloadException(BookDownloadMessages::notValidFile);
}

QCoro::Task<BookPackageTransfer::Result> BookPackageTransfer::run(std::shared_ptr<DownloadJob> job,
                                                                  QString url, Hooks hooks) {
    // The alive hook is checked after each await, and a false answer aborts the run with a
    // cancelled error.
    const auto self = hooks.alive;
    const QString userId = job->userId;
    const QString bookId = job->bookId;
    const QString packagePath = BookInstallStore::partialPackagePath(userId, bookId);

    job->receivedThisAttempt = 0;
    const auto state = m_store.readPartial(userId, bookId);
    // Bytes on disk count only when a partial-state entry exists, so a package file without state
    // starts again from zero.
    qint64 local = state ? DownloadSupport::bytesOnDisk(packagePath) : 0;
    const std::optional<qint64> savedTotal = state ? state->totalBytes : std::nullopt;
    job->downloadedBytes = local;
    job->totalBytes = savedTotal.value_or(0);
    if (local > 0) {
        hooks.progress(*job, local, savedTotal);
    }

    HttpHeaders headers;
    if (local > 0) {
        // The request asks for the bytes from the local size onward. If-Range prefers the etag
        // over lastModified, so a server whose copy changed can answer with the whole file
        // instead.
        headers.set("Range", "bytes=" + QByteArray::number(local) + "-");
        if (state->etag) {
            headers.set("If-Range", state->etag->toUtf8());
        } else if (state->lastModified) {
            headers.set("If-Range", state->lastModified->toUtf8());
        }
    }
    auto opening = m_fetcher.openStream(url, job->cancellation, headers, isPackageStatus);
    std::unique_ptr<HttpBodyStream> stream = co_await std::move(opening);
    if (!self()) {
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
        // The body of a 416 is read and dropped. With no local bytes this is a refusal; with bytes
        // on hand the saved total, or else the local size, is returned with the flag set, which
        // the normal end leaves false.
        auto draining = stream->readAll([](const QByteArray&) { return true; });
        co_await std::move(draining);
        if (local == 0) {
            throw BookAssetDownloadException(BookDownloadMessages::refused);
        }
        co_return Result{head, savedTotal ? savedTotal : std::optional<qint64>(local), true};
    }

    // A 200 answer to a resume request means the whole file is coming, so the local count resets
    // to zero below and the file is truncated.
    const bool resume = status == 206 && local > 0;
    if (status == 206) {
        // Bytes are only appended where they belong: a range that starts elsewhere would splice
        // two parts of the file together.
        const auto start = contentRangeStart(head.headers.text("content-range"));
        // The range must start at the local size when resuming and at zero otherwise. A missing or
        // unparseable Content-Range passes this check.
        if (start && *start != (resume ? local : 0)) {
            stream->cancel();
            log(QStringLiteral("%1: range starts at byte %2, not %3 — starting "
                               "over")
                    .arg(bookId)
                    .arg(*start)
                    .arg(resume ? local : 0));
            if (!resume) {
                throw BookAssetDownloadException(BookDownloadMessages::notValidFile);
            }
            hooks.discardPartial(userId, bookId);
            // The partial data is discarded and the run starts over from the top, rereading the
            // partial state, which now yields a plain full request.
            auto again = run(job, url, hooks);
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
        // The expected size is the part after the last '/': "bytes 1000-4999/5000" gives 5000. A
        // "*" size or a zero size is ignored.
        const qint64 size = contentRange.section(QLatin1Char('/'), -1).trimmed().toLongLong(&ok);
        if (ok && size > 0) {
            expected = size;
        }
    }
    if (!expected) {
        bool ok = false;
        const qint64 length = head.headers.text("content-length").trimmed().toLongLong(&ok);
        if (ok && length > 0) {
            // Content-Length on a 206 counts only the remaining bytes. With 1000 bytes on hand and
            // a length of 4000, the expected size is 5000.
            expected = status == 206 ? length + local : length;
        }
    }
    if (!expected && resume) {
        expected = savedTotal;
    }
    PartialDownloadState next;
    next.updatedAt = QDateTime::currentDateTime();
    next.etag = DownloadSupport::headerValue(head, "etag");
    next.lastModified = DownloadSupport::headerValue(head, "last-modified");
    // When a resumed response omits a validator, the saved one is kept, so a later resume still
    // has an If-Range value.
    if (resume && state) {
        if (!next.etag) {
            next.etag = state->etag;
        }
        if (!next.lastModified) {
            next.lastModified = state->lastModified;
        }
    }
    next.totalBytes = expected;
    // The state is recorded before any body bytes arrive, so a later interrupted attempt resumes
    // against these validators and this total.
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
        if (!self()) {
            throw HttpError(HttpErrorKind::cancelled, QStringLiteral("service gone"));
        }
        job->hash = std::move(hash);
        job->hashedBytes = local;
    }

    QDir().mkpath(QFileInfo(packagePath).absolutePath());
    const QString writePath = m_packageWritePath ? m_packageWritePath(packagePath) : packagePath;
    QFile out(writePath);
    // Unbuffered writes send each chunk straight to the file. Resuming appends after the kept
    // bytes, and a fresh start truncates.
    const auto mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                      (resume ? QIODevice::Append : QIODevice::Truncate);
    if (!out.open(mode)) {
        throw FileSystemError(QStringLiteral("open ") + writePath, out.errorString());
    }
    hooks.progress(*job, local, expected);

    std::exception_ptr failure;
    try {
        while (true) {
            auto reading = stream->next();
            std::optional<QByteArray> chunk = co_await std::move(reading);
            if (!self()) {
                throw HttpError(HttpErrorKind::cancelled, QStringLiteral("service gone"));
            }
            if (!chunk) {
                break;
            }
            // A short write is treated as a failure, so the file never holds bytes that are
            // missing from the hash.
            if (out.write(*chunk) != chunk->size()) {
                throw FileSystemError(QStringLiteral("write ") + writePath, out.errorString());
            }
            job->hash->addData(*chunk);
            job->hashedBytes += chunk->size();
            job->receivedThisAttempt += chunk->size();
            // Pause and cancel are checked after the chunk has been written and hashed, so that
            // chunk stays in the file and in the hash.
            if (job->paused || job->cancelled) {
                break;
            }
            local += chunk->size();
            hooks.progress(*job, local, expected);
        }
    } catch (...) {
        // The failure is held until the file is closed, so the output file is closed whether the
        // loop succeeds or throws.
        failure = std::current_exception();
    }
    out.close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return Result{head, expected, false};
}
