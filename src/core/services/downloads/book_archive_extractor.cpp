/*
 * Unpacks a downloaded book zip into a target folder on a worker thread and names the index.html
 * to open. extract() hands extractBlocking() to DownloadSupport::offThread. unpack() opens the
 * archive with libzip, from the file or else from bytes read into memory. It vets each entry name
 * through sanitize(), caps the file count, the declared bytes and the actually inflated bytes, and
 * writes the entries one by one. Failures inside the entry loop are rethrown as
 * BookArchiveException; such an exception writes a diagnostics report beside the package, and a
 * success deletes any old report.
 */
#include "core/services/downloads/book_archive_extractor.h"

#include "core/utils/log_categories.h"

#include "core/services/downloads/book_download_errors.h"
#include "core/services/downloads/download_support.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

#include <memory>

#ifndef S_IFMT
// Fallbacks for the POSIX file-type mask and symbolic-link type, used to read Unix mode bits where
// the platform headers lack them.
#define S_IFMT 0170000
#endif
#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif

namespace {

// 1 MiB upper bound for the read buffer; writeEntry shrinks it further for small entries.
constexpr qint64 bufferSize = 1 << 20;

QString zipErrorText(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

struct ArchiveCloser {
    // zip_discard closes without writing anything back, which suits an archive opened read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Pairs an archive with the bytes it was decoded from, so both are returned together; memory stays
// empty for an archive opened from the file.
struct Opened {
    Archive archive;
    QByteArray memory; // holds the bytes when the archive was decoded from memory
};

Archive openFromFile(const QString& path, QString* error) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        zip_error_t zerr;
        // zip_open gives only an error code; it is wrapped in a zip_error_t to get its text.
        zip_error_init_with_code(&zerr, code);
        *error = zipErrorText(&zerr);
        zip_error_fini(&zerr);
    }
    return Archive(archive);
}

Archive openFromMemory(const QByteArray& bytes, QString* error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // With freep 0 the source reads the caller's bytes in place and never frees them, so they must
    // stay alive as long as the archive.
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &zerr);
    if (source == nullptr) {
        *error = zipErrorText(&zerr);
        zip_error_fini(&zerr);
        return {};
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (archive == nullptr) {
        *error = zipErrorText(&zerr);
        // When zip_open_from_source fails the source is still owned here and must be freed; on
        // success the archive owns it.
        zip_source_free(source);
    }
    zip_error_fini(&zerr);
    return Archive(archive);
}

Opened openArchive(const QString& packagePath) {
    QString streamError;
    // Streaming from the file comes first; only on failure is the whole package read into memory
    // and tried again.
    Archive archive = openFromFile(packagePath, &streamError);
    if (archive) {
        return {std::move(archive), {}};
    }
    qCDebug(lcArchive).noquote() << "streaming decode failed (" + streamError +
                                        ") — retrying in memory";
    QString memoryError;
    QByteArray bytes;
    QFile file(packagePath);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        archive = openFromMemory(bytes, &memoryError);
    } else {
        memoryError = file.errorString();
    }
    if (archive) {
        return {std::move(archive), std::move(bytes)};
    }
    const qint64 length = QFileInfo(packagePath).size();
    qCDebug(lcArchive).noquote() << "in-memory decode also failed: " + memoryError;
    // The detail carries the file size and both error texts, so the report shows why each attempt
    // failed.
    throw BookArchiveException(
        QStringLiteral("The downloaded book package is incomplete or corrupted."),
        QStringLiteral("zip=%1 bytes; stream=%2; memory=%3")
            .arg(length)
            .arg(streamError, memoryError));
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Entries whose attributes cannot be read, or that were not made on Unix, are never treated as
    // links.
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) {
        return false;
    }
    if (opsys != ZIP_OPSYS_UNIX) {
        return false;
    }
    // The Unix mode sits in the high 16 bits of the external attributes; its file-type bits are
    // compared with the link type.
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

QString byteList(const QByteArray& bytes) {
    QStringList values;
    for (char c : bytes) {
        // Bytes print as unsigned decimals, e.g. bytes 1 and 255 give "[1, 255]".
        values.append(QString::number(static_cast<unsigned char>(c)));
    }
    return QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void writeReport(const QString& packagePath, const BookArchiveException& error) {
    try {
        // The report sits beside the package as "<package>.error.txt" and replaces any earlier
        // one.
        const QString reportPath = BookArchiveExtractor::reportPathFor(packagePath);
        QFileInfo info(packagePath);
        const qint64 size = info.exists() ? info.size() : -1;
        QString sha = QStringLiteral("skipped");
        QByteArray head;
        bool eocd = false;
        QFile file(packagePath);
        if (size >= 1 && file.open(QIODevice::ReadOnly)) {
            // Packages of 2 GiB or more are not hashed and keep "skipped".
            if (size < 2'147'483'648LL) {
                QCryptographicHash hash(QCryptographicHash::Sha256);
                // Hashing reads to the end of the file, so the file is seeked back to 0 before the
                // head is read.
                hash.addData(&file);
                sha = QString::fromLatin1(hash.result().toHex());
            }
            file.seek(0);
            head = file.read(4);
            // At most the last 22 bytes are read, fewer for a smaller file, and the marker may
            // appear anywhere in them.
            const qint64 tailSize = std::min<qint64>(size, 22);
            file.seek(size - tailSize);
            const QByteArray tail = file.read(tailSize);
            eocd = tail.size() >= 4 && tail.contains(QByteArray("PK\x05\x06", 4));
        }
        QStringList lines;
        lines << QStringLiteral("Tallowmere Books — book download diagnostics")
              << QStringLiteral("generated: ") + QDateTime::currentDateTime().toString(Qt::ISODate)
              << QStringLiteral("zip: ") + packagePath << QStringLiteral("size: %1 bytes").arg(size)
              << QStringLiteral("sha256: ") + sha
              << QStringLiteral("first 4 bytes: ") + byteList(head) +
                     QStringLiteral("  (zip = [80, 75, 3, 4])")
              << QStringLiteral("EOCD present at tail: ") +
                     (eocd ? QStringLiteral("true") : QStringLiteral("false"))
              << QString() << QStringLiteral("message: ") + error.message()
              << QStringLiteral("detail: ") +
                     (error.detail().isEmpty() ? QStringLiteral("(none)") : error.detail())
              << QString()
              << QStringLiteral(
                     "If \"size\" matches the file you downloaded in the browser and \"sha256\" "
                     "matches too, the transfer is fine and the unzip library is the problem. "
                     "Otherwise the app is not receiving the whole file.");
        // QSaveFile replaces the report only on commit, so a failed write leaves no half-written
        // report.
        QSaveFile out(reportPath);
        if (!out.open(QIODevice::WriteOnly)) {
            throw FileSystemError(QStringLiteral("open report"), out.errorString());
        }
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        if (!out.commit()) {
            throw FileSystemError(QStringLiteral("write report"), out.errorString());
        }
        qCDebug(lcArchive).noquote() << "wrote report to " + reportPath;
    } catch (const std::exception& e) {
        qCDebug(lcArchive).noquote()
            << "could not write diagnostics report: " + QString::fromUtf8(e.what());
    }
}

// Writes one entry's content, counting what is actually inflated: a hostile archive may
// declare far less than it holds.
void writeEntry(zip_t* archive, zip_uint64_t index, const QString& target, qint64 declared,
                qint64& inflatedTotal, const ExtractionLimits& limits) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) {
        throw std::runtime_error(zip_strerror(archive));
    }
    // The entry is closed through zip_fclose on every exit, including the throws below.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(entry, zip_fclose);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        throw FileSystemError(QStringLiteral("open ") + target, out.errorString());
    }
    // Buffer size is the declared size plus one, capped at 1 MiB; the extra byte lets one read
    // exceed the declared size. E.g. declared 100 gives 101 bytes, declared 0 gives 2.
    QByteArray buffer(
        static_cast<qsizetype>(std::min<qint64>(bufferSize, std::max<qint64>(declared, 1) + 1)),
        Qt::Uninitialized);
    qint64 written = 0;
    while (true) {
        const zip_int64_t n =
            zip_fread(entry, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (n < 0) {
            out.close();
            throw std::runtime_error(zip_file_strerror(entry));
        }
        if (n == 0) {
            break;
        }
        written += n;
        inflatedTotal += n;
        // Checked before writing, so the chunk that crosses a limit is never written;
        // inflatedTotal runs across all entries, so the total cap counts real output.
        if (written > declared || inflatedTotal > limits.maxTotalBytes) {
            out.close();
            qCDebug(lcArchive).noquote() << QStringLiteral("over cap: entry inflates past "
                                                           "its declared %1 bytes")
                                                .arg(declared);
            throw BookArchiveException(
                QStringLiteral("The book package is too large to unpack safely."),
                QStringLiteral("entry inflates past its declared size"));
        }
        // A short write counts as failure; the error text is taken before closing.
        if (out.write(buffer.constData(), n) != n) {
            const QString os = out.errorString();
            out.close();
            throw FileSystemError(QStringLiteral("write ") + target, os);
        }
    }
    out.close();
    // Closing can still fail after the writes succeeded; that is caught through error().
    if (out.error() != QFileDevice::NoError) {
        throw FileSystemError(QStringLiteral("close ") + target, out.errorString());
    }
}

ExtractedBook unpack(const QString& targetDir, const QString& packagePath,
                     const ExtractionLimits& limits) {
    // root is absolute and cleaned, so the prefix check below compares paths of the same form.
    const QString root = QDir::cleanPath(QDir(targetDir).absolutePath());
    if (!QDir().mkpath(root)) {
        throw FileSystemError(QStringLiteral("create ") + root,
                              QStringLiteral("could not create the folder"));
    }
    QStringList files;
    qint64 count = 0;
    qint64 declaredTotal = 0;
    qint64 inflatedTotal = 0;
    // name starts as "null", so a failure before the first entry is read still names something.
    QString name = QStringLiteral("null");
    try {
        Opened opened = openArchive(packagePath);
        zip_t* archive = opened.archive.get();
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive, index, 0, &stat) != 0) {
                throw std::runtime_error(zip_strerror(archive));
            }
            name = QString::fromUtf8(stat.name);
            // Folder entries (trailing slash or backslash) and Unix symlinks are skipped; folders
            // are made from file paths instead.
            if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')) ||
                isSymbolicLink(archive, index)) {
                continue;
            }
            const auto safe = BookArchiveExtractor::sanitize(name);
            const QString unsafe =
                QStringLiteral("The book package contains an unsafe file path (%1).").arg(name);
            if (!safe) {
                throw BookArchiveException(unsafe);
            }
            const QString target = QDir::cleanPath(root + QLatin1Char('/') + *safe);
            // The trailing slash also refuses a sibling that merely shares the prefix, e.g. root
            // /a/b refuses /a/bc/f.
            if (!target.startsWith(root + QLatin1Char('/'))) {
                throw BookArchiveException(unsafe);
            }
            count += 1;
            // Declared sizes are summed before the entry is inflated, so an archive announcing too
            // much is refused without writing it; count includes only files.
            declaredTotal += static_cast<qint64>(stat.size);
            if (count > limits.maxFiles || declaredTotal > limits.maxTotalBytes) {
                qCDebug(lcArchive).noquote() << QStringLiteral("over cap: %1 files / %2 bytes")
                                                    .arg(count)
                                                    .arg(declaredTotal);
                throw BookArchiveException(
                    QStringLiteral("The book package is too large to unpack safely."));
            }
            // Parent folders are made for each file, since folder entries were skipped.
            const QString folder = QFileInfo(target).absolutePath();
            if (!QDir().mkpath(folder)) {
                throw FileSystemError(QStringLiteral("create ") + folder,
                                      QStringLiteral("could not create the folder"));
            }
            writeEntry(archive, index, target, static_cast<qint64>(stat.size), inflatedTotal,
                       limits);
            files.append(*safe);
        }
    } catch (const BookArchiveException&) {
        // Passed through unchanged so cap and path messages reach the caller as written.
        throw;
    } catch (const FileSystemError& e) {
        qCDebug(lcArchive).noquote()
            << "write failed on \"" + name + "\": " + e.message() + " (" + e.osError() + ")";
        const QString os = e.osError().toLower();
        // The lower-cased OS text is matched for "space" or "enough" to pick the storage message,
        // e.g. "No space left on device".
        if (os.contains(QLatin1String("space")) || os.contains(QLatin1String("enough"))) {
            throw BookArchiveException(
                QStringLiteral("Not enough storage space to unpack this book."), e.osError());
        }
        throw BookArchiveException(
            QStringLiteral("Could not save a file from the book package (%1).").arg(name),
            e.osError());
    } catch (const std::exception& e) {
        qCDebug(lcArchive).noquote()
            << "unpack error on \"" + name + "\": " + QString::fromUtf8(e.what());
        throw BookArchiveException(
            QStringLiteral("The book package could not be unpacked (%1).").arg(name),
            QString::fromUtf8(e.what()));
    }
    // A package whose entries are all folders or links yields no files and is refused as empty.
    if (files.isEmpty()) {
        throw BookArchiveException(QStringLiteral("The book package is empty."));
    }
    return {BookArchiveExtractor::resolveIndexPath(files), files};
}

} // namespace

namespace {

// Names that Windows maps to a device, or silently trims, would write somewhere other than the
// listed path there; such a package is refused on every platform so it behaves the same.
bool isPortableSegment(const QString& segment) {
    // A trailing dot or space is refused, e.g. "a." or "b ".
    if (segment.endsWith(QLatin1Char('.')) || segment.endsWith(QLatin1Char(' '))) {
        return false;
    }
    static const QRegularExpression device(
        QRegularExpression::anchoredPattern(QStringLiteral("(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])")),
        QRegularExpression::CaseInsensitiveOption);
    // The device test uses the text before the first dot, trimmed: "con.txt" and "Nul .html" are
    // refused, "console.txt" passes.
    const QString stem = segment.section(QLatin1Char('.'), 0, 0).trimmed();
    return !device.match(stem).hasMatch();
}

} // namespace

std::optional<QString> BookArchiveExtractor::sanitize(const QString& name) {
    QString s = name;
    // Backslashes count as separators, so names using either separator get the same checks.
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s = s.trimmed();
    static const QRegularExpression driveLetter(QStringLiteral("^[a-zA-Z]:"));
    // Absolute paths and drive-letter paths such as "C:x" are refused before splitting.
    if (s.isEmpty() || s.startsWith(QLatin1Char('/')) || driveLetter.match(s).hasMatch()) {
        return std::nullopt;
    }
    QStringList kept;
    for (const QString& segment : s.split(QLatin1Char('/'))) {
        // Empty and "." segments are dropped, so "a//./b" becomes "a/b"; any ".." refuses the
        // whole name rather than being resolved.
        if (segment.isEmpty() || segment == QLatin1String(".")) {
            continue;
        }
        if (segment == QLatin1String("..") || !isPortableSegment(segment)) {
            return std::nullopt;
        }
        kept.append(segment);
    }
    // A name of only separators and dots, e.g. "./", leaves nothing and is refused.
    if (kept.isEmpty()) {
        return std::nullopt;
    }
    return kept.join(QLatin1Char('/'));
}

QString BookArchiveExtractor::resolveIndexPath(const QStringList& files) {
    // The shallowest index.html wins, matched case-insensitively; only a strictly smaller depth
    // replaces it, so ties keep the first. E.g. "b/index.html" and "Index.HTML" give "Index.HTML".
    qsizetype bestDepth = -1;
    QString best;
    for (const QString& file : files) {
        const QStringList segments = file.split(QLatin1Char('/'));
        if (segments.last().toLower() != QLatin1String("index.html")) {
            continue;
        }
        if (bestDepth < 0 || segments.size() < bestDepth) {
            bestDepth = segments.size();
            best = file;
        }
    }
    if (bestDepth < 0) {
        throw BookArchiveException(QStringLiteral("The book package has no index.html to open."));
    }
    return best;
}

QString BookArchiveExtractor::reportPathFor(const QString& packagePath) {
    return packagePath + QStringLiteral(".error.txt");
}

ExtractedBook BookArchiveExtractor::extractBlocking(const QString& targetDir,
                                                    const QString& packagePath,
                                                    const ExtractionLimits& limits) {
    try {
        ExtractedBook result = unpack(targetDir, packagePath, limits);
        // A successful unpack removes any report left by an earlier failed attempt on the same
        // package.
        QFile::remove(reportPathFor(packagePath));
        return result;
    } catch (const BookArchiveException& e) {
        // Only BookArchiveException produces a report; it is rethrown unchanged afterwards.
        writeReport(packagePath, e);
        throw;
    }
}

QCoro::Task<ExtractedBook> BookArchiveExtractor::extract(QString targetDir, QString packagePath,
                                                         ExtractionLimits limits) {
    // The arguments are captured by value, so the worker uses its own copies rather than the
    // coroutine's parameters.
    auto running = DownloadSupport::offThread<ExtractedBook>([targetDir, packagePath, limits] {
        return extractBlocking(targetDir, packagePath, limits);
    });
    co_return co_await std::move(running);
}
