/*
 * Produces the files the server hands out: a PNG cover per book and, for generated books, a ZIP
 * package of linked HTML pages with a stylesheet and a figure. Both go to a cache folder under a
 * name built from kind, book id, sanitised version, generator revision and any benchmark size. A
 * file already at that name is reused instead of rebuilt. Each returned ServedFile carries an ETag
 * hashed from the same identity plus the file size. Package entries go through ZipWriter, which
 * keeps their bytes alive until the archive is closed.
 */
#include "package_builder.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zip.h>

#include <list>

namespace {

// Entries get a fixed time so that a rebuilt package is byte-for-byte the same.
constexpr time_t entryTime = 1700000000;
// Part of every cached file name: raise it when the generated content changes.
constexpr int generatorRevision = 1;

// The tag changes with kind, id, version or size, not with content. The key "book/3/1.2/40960" is
// hashed with SHA-1, and the first 20 hex digits are quoted.
QByteArray etagFor(const QString& kind, const SeedBook& book, qint64 size) {
    const QByteArray key = kind.toUtf8() + '/' + QByteArray::number(book.id) + '/' +
                           book.version.toUtf8() + '/' + QByteArray::number(size);
    return '"' + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20) + '"';
}

// libzip takes UTF-8 file names on Windows and native bytes elsewhere.
QByteArray zipPath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// An invalid or empty coverColor falls back to a fixed blue.
QColor colorOf(const SeedBook& book) {
    const QColor color(book.coverColor);
    return color.isValid() ? color : QColor(0x4A, 0x7F, 0xB5);
}

// Shapes only: drawing text would need the font database of a GUI application.
QImage coverImage(const SeedBook& book) {
    QImage image(240, 320, QImage::Format_RGB32);
    const QColor base = colorOf(book);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, base.lighter(130));
    gradient.setColorAt(1, base.darker(140));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    // For non-negative ids the radius ranges from 60 to 88 in even steps; id 5 gives 60 + 20 % 30
    // = 80.
    painter.drawEllipse(QPointF(170, 90), 60 + book.id * 4 % 30, 60 + book.id * 4 % 30);
    painter.setBrush(QColor(255, 255, 255, 200));
    for (int line = 0; line < 3; ++line) {
        // Three bars shrink by 40 px each, giving widths 190, 150 and 110.
        painter.drawRoundedRect(QRectF(24, 200 + line * 24, 190 - line * 40, 12), 6, 6);
    }
    painter.end();
    return image;
}

// A quality of -1 keeps Qt's default; the noise images pass 100.
QByteArray pngBytes(const QImage& image, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", quality);
    return bytes;
}

QString escapeHtml(const QString& text) {
    return text.toHtmlEscaped();
}

// Page 1 is index.html and page n is pn.html. The first page has no previous link and the last has
// no next link; for page 1 of 3 the nav is "1 / 3" plus a link to p2.html. The embedded script
// repeats this naming, so both must change together.
QByteArray pageHtml(const SeedBook& book, int page, int total, bool withFigure) {
    const auto fileOf = [](int n) {
        return n == 1 ? QStringLiteral("index.html") : QStringLiteral("p%1.html").arg(n);
    };
    QString nav;
    if (page > 1) {
        nav += QStringLiteral("<a class=\"prev\" href=\"%1\">&larr;</a>").arg(fileOf(page - 1));
    }
    nav += QStringLiteral("<span>%1 / %2</span>").arg(page).arg(total);
    if (page < total) {
        nav += QStringLiteral("<a class=\"next\" href=\"%1\">&rarr;</a>").arg(fileOf(page + 1));
    }
    const QString figure =
        withFigure ? QStringLiteral("<img src=\"images/figure.png\" alt=\"Figure\">") : QString();
    // The page side of the reader protocol: report the shown page, and offer readerGoToPage.
    const QString script = QStringLiteral(R"JS(<script>
(function () {
  var current = %1, total = %2;
  function post(message) {
    try {
      if (window.chrome && window.chrome.webview) { window.chrome.webview.postMessage(message); }
    } catch (e) {}
  }
  function fileOf(n) { return n === 1 ? 'index.html' : 'p' + n + '.html'; }
  window.readerGoToPage = function (n) {
    n = Math.max(1, Math.min(total, Math.floor(Number(n) || 1)));
    if (n !== current) { window.location.href = fileOf(n); }
  };
  document.addEventListener('keydown', function (event) {
    if (event.key === 'ArrowRight') { window.readerGoToPage(current + 1); }
    if (event.key === 'ArrowLeft') { window.readerGoToPage(current - 1); }
  });
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', function () { post({type: 'page', current: current, total: total}); });
  } else {
    post({type: 'page', current: current, total: total});
  }
})();
</script>)JS")
                               .arg(page)
                               .arg(total);
    // The chained arg calls fill %1 with the escaped title in both places, then %2 with the page
    // number. The last call fills %3 to %6 in order: script and figure go in unescaped, and the
    // description is escaped.
    const QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>%1 - %2</title>\n<link rel=\"stylesheet\" href=\"css/book.css\">\n"
                       "%3\n</head>\n<body>\n<article class=\"page\">\n<h1>%1</h1>\n"
                       "<h2>Page %2</h2>\n<p>%4</p>\n%5\n</article>\n<nav>%6</nav>\n</body>\n"
                       "</html>\n")
            .arg(escapeHtml(book.titleEn))
            .arg(page)
            .arg(script, escapeHtml(book.description), figure, nav);
    return html.toUtf8();
}

const QByteArray bookCss =
    R"CSS(body { font-family: sans-serif; margin: 0; background: #fdfaf3; color: #2b2b2b; }
.page { max-width: 720px; margin: 32px auto; padding: 24px; background: #fff; border-radius: 8px; }
.page img { max-width: 100%; display: block; margin: 16px auto; }
nav { display: flex; justify-content: center; gap: 24px; padding: 16px; font-size: 20px; }
nav a { text-decoration: none; color: #4a7fb5; }
)CSS";

// Adds entries to an archive; the buffers stay alive until the archive is closed.
class ZipWriter {
public:
    explicit ZipWriter(zip_t* archive)
        : m_archive(archive) {}

    // The bytes are moved into a std::list, whose elements never move. The pointer handed to
    // zip_source_buffer therefore stays valid until the archive reads it at close.
    bool addBytes(const QString& name, QByteArray bytes, bool store = false) {
        m_buffers.push_back(std::move(bytes));
        const QByteArray& kept = m_buffers.back();
        zip_source_t* source = zip_source_buffer(m_archive, kept.constData(),
                                                 static_cast<zip_uint64_t>(kept.size()), 0);
        return source && add(name, source, store);
    }

    // The file is read when the archive is closed, not now, so it must still exist then. File
    // entries are always stored uncompressed.
    bool addFile(const QString& name, const QString& path) {
        zip_source_t* source = zip_source_file(m_archive, zipPath(path).constData(), 0, -1);
        return source && add(name, source, true);
    }

private:
    // ZIP_FL_OVERWRITE replaces an entry of the same name. The source is freed here on failure,
    // because the archive did not take it; on success the archive owns it.
    bool add(const QString& name, zip_source_t* source, bool store) {
        const zip_int64_t index = zip_file_add(m_archive, name.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        zip_file_set_mtime(m_archive, entry, entryTime, 0);
        // Already compressed images gain nothing from deflate.
        zip_set_file_compression(m_archive, entry, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        return true;
    }

    zip_t* m_archive;
    std::list<QByteArray> m_buffers;
};

} // namespace

PackageBuilder::PackageBuilder(QString cacheDir)
    : m_cacheDir(std::move(cacheDir)) {
    // The folder is created up front; later writes report their own failures.
    QDir().mkpath(m_cacheDir);
}

QString PackageBuilder::cachedPath(const QString& kind, const SeedBook& book,
                                   const QString& suffix) const {
    // Characters other than letters, digits, '.', '_' and '-' become '_'. Version "1.2 beta/2" of
    // book 3 thus gives "book-3-v1.2_beta_2-g1".
    QString version = book.version;
    version.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    QString name =
        QStringLiteral("%1-%2-v%3-g%4").arg(kind).arg(book.id).arg(version).arg(generatorRevision);
    // Benchmark books carry their size, as in "-50mb", so a different --big-package-mb builds a
    // separate file.
    if (book.bigPackageMb > 0) {
        name += QStringLiteral("-%1mb").arg(book.bigPackageMb);
    }
    return QDir(m_cacheDir).filePath(name + suffix);
}

std::optional<ServedFile> PackageBuilder::cover(const SeedBook& book, QString* error) {
    const QString path = cachedPath(QStringLiteral("cover"), book, QStringLiteral(".png"));
    // The image is saved under a name that carries the process id and is then renamed, so no
    // reader sees a half-written cover.
    if (!QFileInfo::exists(path)) {
        const QString temporary =
            path + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
        if (!coverImage(book).save(temporary, "PNG") || !QFile::rename(temporary, path)) {
            QFile::remove(temporary);
            if (!QFileInfo::exists(path)) { // another server may have won the race
                *error = QStringLiteral("cannot write %1").arg(path);
                return std::nullopt;
            }
        }
    }
    return ServedFile{path, "image/png",
                      etagFor(QStringLiteral("cover"), book, QFileInfo(path).size())};
}

std::optional<ServedFile> PackageBuilder::package(const SeedBook& book, QString* error) {
    const QString path = cachedPath(QStringLiteral("book"), book, QStringLiteral(".zip"));
    // An existing archive is reused as is. writePackage leaves a file at this name only through a
    // successful zip_close.
    if (!QFileInfo::exists(path) && !writePackage(book, path, error)) {
        return std::nullopt;
    }
    return ServedFile{path, "application/zip",
                      etagFor(QStringLiteral("book"), book, QFileInfo(path).size())};
}

bool PackageBuilder::writePackage(const SeedBook& book, const QString& target, QString* error) {
    // libzip writes to a temporary file beside the target and renames it on close, so a reader
    // never sees half an archive.
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even when a file is already there.
    zip_t* archive = zip_open(zipPath(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        *error = QStringLiteral("cannot create %1 (libzip error %2)").arg(target).arg(code);
        return false;
    }
    ZipWriter writer(archive);
    // ok chains every step. After the first failure no further entry is added, and the error
    // branch below discards the archive.
    bool ok = writer.addBytes(QStringLiteral("css/book.css"), bookCss);
    QImage figure(320, 200, QImage::Format_RGB32);
    figure.fill(colorOf(book).lighter(150));
    {
        QPainter painter(&figure);
        painter.setBrush(colorOf(book));
        painter.drawEllipse(QPoint(160, 100), 70, 70);
    }
    ok = ok && writer.addBytes(QStringLiteral("images/figure.png"), pngBytes(figure), true);
    // Benchmark books get at least 200 pages; other books use their own page count.
    const int pages = book.bigPackageMb > 0 ? qMax(book.pages, 200) : book.pages;
    for (int page = 1; ok && page <= pages; ++page) {
        const QString name =
            page == 1 ? QStringLiteral("index.html") : QStringLiteral("p%1.html").arg(page);
        // Every third page, starting at 1, shows the figure: pages 1, 4, 7 and so on.
        ok = writer.addBytes(name, pageHtml(book, page, pages, page % 3 == 1));
    }

    // The benchmark book: noise images do not compress, so the archive is about as large as asked.
    QTemporaryDir scratch(m_cacheDir + QStringLiteral("/scratch-XXXXXX"));
    qint64 written = 0;
    // For 50 MB, wanted is 52,428,800 bytes. The loop stops once the summed PNG sizes reach it, so
    // the archive can exceed the request by up to one image.
    const qint64 wanted = qint64(book.bigPackageMb) * 1024 * 1024;
    // Seeding with the book id makes the noise, and so the archive, the same on every rebuild.
    QRandomGenerator noise(static_cast<quint32>(book.id));
    for (int index = 0; ok && written < wanted; ++index) {
        QImage image(1024, 1024, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            // fillRange writes one random 32-bit value per pixel across the whole row.
            noise.fillRange(line, image.width());
        }
        const QByteArray bytes = pngBytes(image, 100);
        const QString file = scratch.filePath(QStringLiteral("noise-%1.png").arg(index));
        QFile out(file);
        ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
        out.close();
        ok = ok && writer.addFile(QStringLiteral("images/noise-%1.png").arg(index), file);
        // written counts encoded PNG sizes. File entries are stored without compression, so the
        // archive grows by about the same amount.
        written += bytes.size();
    }

    // zip_close is where libzip reads every source and writes the archive, so most write errors
    // surface here. On any failure the archive is discarded and any file at target is removed.
    if (!ok || zip_close(archive) != 0) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(target, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        QFile::remove(target);
        return false;
    }
    return true;
}
