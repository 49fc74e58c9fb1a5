#include "static_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <optional>

namespace {

struct ByteRange {
    qint64 first = 0;
    qint64 last = 0;
};

// The C locale gives English day and month names whatever the system locale is.
QByteArray httpDate(const QDateTime& time) {
    return QLocale::c()
               .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
               .toLatin1() +
           " GMT";
}

enum class RangeOutcome { none, satisfiable, unsatisfiable };

// One range of the forms "bytes=a-b", "bytes=a-" and "bytes=-n". Anything else (several
// ranges, other units, garbage) is ignored and the whole file is sent.
RangeOutcome parseRange(const QByteArray& header, qint64 size, ByteRange* range) {
    // For a 1000-byte file: "bytes=0-499" gives 0..499, "bytes=500-" gives 500..999, "bytes=-200"
    // gives 800..999, "bytes=-2000" gives 0..999 and "bytes=900-5000" gives 900..999.
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes=") || value.contains(',')) {
        return RangeOutcome::none;
    }
    const QByteArray rangeText = value.mid(6).trimmed();
    const qsizetype dash = rangeText.indexOf('-');
    if (dash < 0) {
        return RangeOutcome::none;
    }
    const QByteArray from = rangeText.left(dash).trimmed();
    const QByteArray to = rangeText.mid(dash + 1).trimmed();
    bool okFrom = false;
    bool okTo = false;
    if (from.isEmpty()) {
        const qint64 suffix = to.toLongLong(&okTo);
        if (!okTo || suffix < 0) {
            return RangeOutcome::none;
        }
        // A zero suffix, or any suffix on an empty file, selects no bytes and so is answered with
        // 416.
        if (suffix == 0 || size == 0) {
            return RangeOutcome::unsatisfiable;
        }
        *range = {qMax<qint64>(0, size - suffix), size - 1};
        return RangeOutcome::satisfiable;
    }
    const qint64 first = from.toLongLong(&okFrom);
    const qint64 last = to.isEmpty() ? size - 1 : to.toLongLong(&okTo);
    // An end before the start, such as "bytes=500-100", is treated as no range and the whole file
    // is sent.
    if (!okFrom || first < 0 || (!to.isEmpty() && (!okTo || last < first))) {
        return RangeOutcome::none;
    }
    // "bytes=1000-" on a 1000-byte file starts past the last byte, so it is unsatisfiable.
    if (first >= size) {
        return RangeOutcome::unsatisfiable;
    }
    *range = {first, qMin(last, size - 1)};
    return RangeOutcome::satisfiable;
}

// An entity tag must match exactly (strong comparison, so a weak tag never matches); a date
// must equal the last-modified time.
bool ifRangeMatches(const QByteArray& ifRange, const QByteArray& etag,
                    const QByteArray& lastModified) {
    const QByteArray value = ifRange.trimmed();
    if (value.startsWith('"') || value.startsWith("W/")) {
        return value == etag;
    }
    return value == lastModified;
}

} // namespace

HttpResponse serveFile(const HttpRequest& request, const ServedFile& file) {
    const QFileInfo info(file.path);
    // A missing file gets a JSON 404 in the same form as the other failures.
    if (!info.isFile()) {
        return HttpResponse::json(404, Json{{"status", false}, {"message", "File not found."}});
    }
    const qint64 size = info.size();
    const QByteArray lastModified = httpDate(info.lastModified());

    HttpResponse response;
    response.setHeader("Content-Type", file.contentType);
    response.setHeader("Accept-Ranges", "bytes");
    response.setHeader("ETag", file.etag);
    response.setHeader("Last-Modified", lastModified);
    response.setHeader("Cache-Control", "no-cache");
    response.filePath = file.path;
    response.fileOffset = 0;
    response.fileLength = size;
    // HEAD keeps every header and the full length but sends no body.
    response.omitBody = request.method == "HEAD";

    const QByteArray rangeHeader = request.header("range");
    if (rangeHeader.isEmpty()) {
        return response;
    }
    if (request.hasHeader("if-range") &&
        !ifRangeMatches(request.header("if-range"), file.etag, lastModified)) {
        return response; // the client's copy is stale: send the whole current file
    }
    ByteRange range;
    switch (parseRange(rangeHeader, size, &range)) {
    case RangeOutcome::none:
        return response;
    case RangeOutcome::unsatisfiable: {
        // The 416 reply has no body and no Content-Type, but repeats the validators so the client
        // can retry.
        HttpResponse refused = HttpResponse::raw(416, {}, {});
        refused.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
        refused.setHeader("Accept-Ranges", "bytes");
        refused.setHeader("ETag", file.etag);
        refused.setHeader("Last-Modified", lastModified);
        return refused;
    }
    case RangeOutcome::satisfiable:
        break;
    }
    response.status = 206;
    response.fileOffset = range.first;
    // Both ends are inclusive, so a range of 0..499 is 500 bytes long.
    response.fileLength = range.last - range.first + 1;
    response.setHeader("Content-Range", "bytes " + QByteArray::number(range.first) + '-' +
                                            QByteArray::number(range.last) + '/' +
                                            QByteArray::number(size));
    return response;
}
