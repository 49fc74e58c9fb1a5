/*
 * Tests the book archive extractor: how it cleans entry names, unpacks a zip into a target folder
 * and picks the start page. It also tests how it refuses archives that are unsafe, have too many
 * entries, are empty, lack index.html, inflate past their declared sizes or are truncated.
 * Archives are made by buildZip from ZipEntryPlan lists. extractBlocking then unpacks them
 * synchronously and either returns an ExtractedBook or throws BookArchiveException. A failure
 * writes a diagnostic report at reportPathFor(package), which reportLines reads back, and a later
 * success removes it.
 */
#include "core/services/downloads/book_archive_extractor.h"
#include "core/services/downloads/book_download_errors.h"
#include "zip_builder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray page(const char* text) {
    return QByteArray("<html>") + text + "</html>";
}

QStringList filesUnder(const QString& root) {
    QStringList files;
    // Hidden is needed because the package and target names start with a dot. Sorting the relative
    // paths lets two listings be compared directly.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

QStringList reportLines(const QString& packagePath) {
    // A missing report gives an empty list, and value(i) on the split lines gives an empty string
    // for a line past the end.
    QFile file(BookArchiveExtractor::reportPathFor(packagePath));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

Q_DECLARE_METATYPE(QList<ZipEntryPlan>)

class TestBookArchiveExtractor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void sanitizesNames_data();
    void sanitizesNames();
    void unpacksAndFindsTheStartPage_data();
    void unpacksAndFindsTheStartPage();
    void refusesHostileArchives_data();
    void refusesHostileArchives();
    void entryInflatingPastItsDeclaredSizeIsRefused();
    void truncatedArchiveFailsBothDecodesWithReport();
    void successRemovesAnOldReport();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_package;
    QString m_target;
};

void TestBookArchiveExtractor::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath("books/u1");
    // Package and target sit side by side, so a path escaping the target would land next to the
    // package, in the tree the refusal tests compare.
    m_package = m_dir->path() + "/books/u1/.partial-b1.zip";
    m_target = m_dir->path() + "/books/u1/.partial-b1";
}

// sanitize returns nothing for refused names, and value_or turns that into the empty expected
// string. Backslashes become slashes and "." and empty segments are dropped. Names that climb
// above the root, absolute paths, drive letters, blanks and dot-only names are refused.
void TestBookArchiveExtractor::sanitizesNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe"); // empty: refused
    QTest::newRow("plain") << "a/b.html"
                           << "a/b.html";
    QTest::newRow("backslashes") << "folder\\page.html"
                                 << "folder/page.html";
    QTest::newRow("dot segments dropped") << "./a/./b.html"
                                          << "a/b.html";
    QTest::newRow("double slashes") << "a//b.html"
                                    << "a/b.html";
    QTest::newRow("parent") << "../x.html"
                            << "";
    QTest::newRow("parent inside") << "a/../../x.html"
                                   << "";
    QTest::newRow("parent via backslash") << "a\\..\\..\\x.html"
                                          << "";
    QTest::newRow("absolute") << "/etc/x"
                              << "";
    QTest::newRow("absolute backslash") << "\\x.html"
                                        << "";
    QTest::newRow("drive letter") << "C:/x.html"
                                  << "";
    QTest::newRow("drive letter relative") << "c:x.html"
                                           << "";
    QTest::newRow("only dots") << "./."
                               << "";
    QTest::newRow("blank") << "  "
                           << "";
    // Names Windows turns into devices or trims would land elsewhere there.
    QTest::newRow("device") << "CON"
                            << "";
    QTest::newRow("device, lower case, with extension") << "pages/aux.html"
                                                        << "";
    QTest::newRow("device with two extensions") << "LPT9.tar.gz"
                                                << "";
    QTest::newRow("device as a folder") << "nul/index.html"
                                        << "";
    QTest::newRow("numbered device") << "com1.txt"
                                     << "";
    // A blank between the device word and the extension does not hide the device.
    QTest::newRow("device with a blank before the dot") << "PRN .html"
                                                        << "";
    QTest::newRow("segment ending in a dot") << "folder./x.html"
                                             << "";
    QTest::newRow("segment ending in a space") << "folder /x.html"
                                               << "";
    QTest::newRow("file ending in a dot") << "a/page."
                                          << "";
    // Only an exact device stem counts, so COM10, aux-notes and a folder called console are kept
    // as they are.
    QTest::newRow("names that only start like devices") << "console/COM10.html"
                                                        << "console/COM10.html";
    QTest::newRow("device word inside a name") << "lpt/aux-notes.html"
                                               << "lpt/aux-notes.html";
}

void TestBookArchiveExtractor::sanitizesNames() {
    QFETCH(QString, name);
    QFETCH(QString, safe);
    const auto result = BookArchiveExtractor::sanitize(name);
    QCOMPARE(result.value_or(QString()), safe);
}

void TestBookArchiveExtractor::unpacksAndFindsTheStartPage_data() {
    QTest::addColumn<QList<ZipEntryPlan>>("entries");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("files");

    // files lists the extracted paths in archive order, not sorted, as the next row shows.
    QTest::newRow("flat") << QList<ZipEntryPlan>{{"index.html", page("1")}, {"p2.html", page("2")}}
                          << "index.html" << QStringList{"index.html", "p2.html"};
    // The index.html match ignores case and prefers the shallowest entry, so book/INDEX.HTML beats
    // both deeper copies.
    QTest::newRow("shallowest in a subfolder, upper case counts")
        << QList<ZipEntryPlan>{{"book/deep/index.html", page("d")},
                               {"book/INDEX.HTML", page("i")},
                               {"book/other/index.html", page("o")}}
        << "book/INDEX.HTML"
        << QStringList{"book/deep/index.html", "book/INDEX.HTML", "book/other/index.html"};
    // The third flag marks a link and the fourth a folder. Neither becomes a file, so no link to
    // /etc/passwd is created.
    QTest::newRow("folders and links skipped")
        << QList<ZipEntryPlan>{{"css/", {}, false, true},
                               {"css/book.css", "body{}"},
                               {"link", "/etc/passwd", true},
                               {"index.html", page("x")}}
        << "index.html" << QStringList{"css/book.css", "index.html"};
    QTest::newRow("backslash names") << QList<ZipEntryPlan>{{"folder\\index.html", page("b")}}
                                     << "folder/index.html" << QStringList{"folder/index.html"};
}

void TestBookArchiveExtractor::unpacksAndFindsTheStartPage() {
    QFETCH(QList<ZipEntryPlan>, entries);
    QVERIFY(buildZip(m_package, entries));
    const ExtractedBook book = BookArchiveExtractor::extractBlocking(m_target, m_package);
    QTEST(book.indexRelativePath, "index");
    QTEST(book.files, "files");
    // book.files keeps archive order, so a sorted copy is compared with the sorted listing from
    // disk.
    QStringList expected = book.files;
    expected.sort();
    QCOMPARE(filesUnder(m_target), expected);
    for (const auto& entry : entries) {
        if (entry.directory || entry.symlink) {
            continue;
        }
        // Each file is found under its sanitized name and holds the entry's bytes unchanged.
        QFile file(m_target + "/" + *BookArchiveExtractor::sanitize(entry.name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), entry.content);
    }
    QVERIFY(!QFile::exists(BookArchiveExtractor::reportPathFor(m_package)));
}

void TestBookArchiveExtractor::refusesHostileArchives_data() {
    QTest::addColumn<QList<ZipEntryPlan>>("entries");
    QTest::addColumn<qint64>("maxFiles");
    QTest::addColumn<QString>("message");
    // writtenBefore counts files already in the target when the refusal comes, since entries are
    // handled in archive order. index.html precedes ../escape.html, three entries fit a limit of
    // three, and page.html is written before the missing start page is noticed.
    QTest::addColumn<int>("writtenBefore");

    const QString unsafe = "The book package contains an unsafe file path (%1).";
    QTest::newRow("parent segment")
        << QList<ZipEntryPlan>{{"index.html", page("i")}, {"../escape.html", page("x")}}
        << qint64(50'000) << unsafe.arg("../escape.html") << 1;
    QTest::newRow("absolute path") << QList<ZipEntryPlan>{{"/tmp/escape.html", page("x")}}
                                   << qint64(50'000) << unsafe.arg("/tmp/escape.html") << 0;
    QTest::newRow("drive letter") << QList<ZipEntryPlan>{{"C:\\escape.html", page("x")}}
                                  << qint64(50'000) << unsafe.arg("C:\\escape.html") << 0;
    QTest::newRow("backslashes climbing out")
        << QList<ZipEntryPlan>{{"a\\..\\..\\escape.html", page("x")}} << qint64(50'000)
        << unsafe.arg("a\\..\\..\\escape.html") << 0;
    QTest::newRow("too many entries")
        << QList<ZipEntryPlan>{{"index.html", page("1")},
                               {"2.html", page("2")},
                               {"3.html", page("3")},
                               {"4.html", page("4")}}
        << qint64(3) << "The book package is too large to unpack safely." << 3;
    QTest::newRow("empty") << QList<ZipEntryPlan>{{"only/", {}, false, true}} << qint64(50'000)
                           << "The book package is empty." << 0;
    QTest::newRow("no start page")
        << QList<ZipEntryPlan>{{"page.html", page("p")}} << qint64(50'000)
        << "The book package has no index.html to open." << 1;
}

void TestBookArchiveExtractor::refusesHostileArchives() {
    QFETCH(QList<ZipEntryPlan>, entries);
    QFETCH(qint64, maxFiles);
    QFETCH(QString, message);
    QFETCH(int, writtenBefore);
    QVERIFY(buildZip(m_package, entries));
    const QStringList before = filesUnder(m_dir->path());

    ExtractionLimits limits;
    limits.maxFiles = maxFiles;
    try {
        (void)BookArchiveExtractor::extractBlocking(m_target, m_package, limits);
        QFAIL("the archive was accepted");
    } catch (const BookArchiveException& e) {
        QCOMPARE(e.message(), message);
    }
    // Nothing lands outside the target folder; what was written before the refusal stays inside.
    QStringList after = filesUnder(m_dir->path());
    // The report beside the package is expected, so it is dropped before the comparison.
    after.removeAll("books/u1/.partial-b1.zip.error.txt");
    QStringList inside;
    for (const auto& file : after) {
        if (file.startsWith("books/u1/.partial-b1/")) {
            inside << file;
        }
    }
    QCOMPARE(inside.size(), writtenBefore);
    for (const auto& file : inside) {
        after.removeAll(file);
    }
    // Apart from the report and files inside the target, the folder tree is unchanged.
    QCOMPARE(after, before);
    QVERIFY(!QFile::exists(m_dir->path() + "/escape.html"));
    QVERIFY(!QFile::exists("/tmp/escape.html"));

    const QStringList report = reportLines(m_package);
    QCOMPARE(report.value(0), QStringLiteral("Tallowmere Books — book download diagnostics"));
    QCOMPARE(report.value(2), "zip: " + m_package);
    QCOMPARE(report.value(3), QString("size: %1 bytes").arg(QFileInfo(m_package).size()));
    QCOMPARE(report.value(5),
             QStringLiteral("first 4 bytes: [80, 75, 3, 4]  (zip = [80, 75, 3, 4])"));
    QCOMPARE(report.value(6), QStringLiteral("EOCD present at tail: true"));
    QCOMPARE(report.value(8), "message: " + message);
}

// A hostile archive may declare far less than it inflates to; the declared figure must not be
// what bounds the bytes written.
void TestBookArchiveExtractor::entryInflatingPastItsDeclaredSizeIsRefused() {
    // A megabyte of one repeated byte deflates to very little, so the archive is small while its
    // entry is large.
    const QByteArray big(1 << 20, 'a');
    QVERIFY(buildZip(m_package, {{"index.html", page("i")}, {"bomb.bin", big}}));
    QFile file(m_package);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Rewrite the uncompressed size of bomb.bin to 10 in its local header and its central
    // directory record.
    const QByteArray name = "bomb.bin";
    int patched = 0;
    // Only a name preceded by a header signature at the right distance is patched. A local file
    // header has 30 fixed bytes before the name, with the uncompressed size at offset 22. A
    // central directory record has 46, with the size at offset 24. The size is little-endian, so
    // these four bytes make it 10.
    for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
        qsizetype sizeField = -1;
        if (at >= 30 && bytes.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4)) {
            sizeField = at - 30 + 22;
        } else if (at >= 46 && bytes.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4)) {
            sizeField = at - 46 + 24;
        }
        if (sizeField >= 0) {
            bytes[sizeField] = 10;
            bytes[sizeField + 1] = 0;
            bytes[sizeField + 2] = 0;
            bytes[sizeField + 3] = 0;
            patched += 1;
        }
    }
    // Exactly two patches show that both records changed and no match in the data did.
    QCOMPARE(patched, 2);
    file.seek(0);
    file.write(bytes);
    file.close();

    QVERIFY_THROWS_EXCEPTION(BookArchiveException,
                             (void)BookArchiveExtractor::extractBlocking(m_target, m_package));
    // At most the declared 10 bytes of bomb.bin may reach the disk.
    QVERIFY(QFileInfo(m_target + "/bomb.bin").size() <= 10);
    QVERIFY(QFile::exists(BookArchiveExtractor::reportPathFor(m_package)));
}

void TestBookArchiveExtractor::truncatedArchiveFailsBothDecodesWithReport() {
    QVERIFY(buildZip(m_package, {{"index.html", QByteArray(5000, 'x')}}));
    QFile file(m_package);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    QVERIFY(file.resize(size - 30));
    file.close();
    try {
        (void)BookArchiveExtractor::extractBlocking(m_target, m_package);
        QFAIL("a truncated archive was accepted");
    } catch (const BookArchiveException& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("The downloaded book package is incomplete or corrupted."));
        // The detail starts with the truncated size and records both the stream and the in-memory
        // decode attempts.
        QVERIFY(e.detail().startsWith(QString("zip=%1 bytes; stream=").arg(size - 30)));
        QVERIFY(e.detail().contains("; memory="));
    }
    const QStringList report = reportLines(m_package);
    QCOMPARE(report.value(6), QStringLiteral("EOCD present at tail: false"));
    QCOMPARE(report.value(9).left(8), QStringLiteral("detail: "));
    QCOMPARE(report.value(4).size(), QStringLiteral("sha256: ").size() + 64);
    QVERIFY(report.value(11).startsWith("If \"size\" matches"));
}

void TestBookArchiveExtractor::successRemovesAnOldReport() {
    QVERIFY(buildZip(m_package, {{"nothing.txt", "x"}}));
    QVERIFY_THROWS_EXCEPTION(BookArchiveException,
                             (void)BookArchiveExtractor::extractBlocking(m_target, m_package));
    // Failing for lack of index.html leaves a report.
    QVERIFY(QFile::exists(BookArchiveExtractor::reportPathFor(m_package)));
    QVERIFY(buildZip(m_package, {{"index.html", page("i")}}));
    // Clears what the failed run wrote, so the second extraction starts from an empty target.
    QDir(m_target).removeRecursively();
    (void)BookArchiveExtractor::extractBlocking(m_target, m_package);
    // Success removes the stale report left by the earlier failure.
    QVERIFY(!QFile::exists(BookArchiveExtractor::reportPathFor(m_package)));
}

QTEST_GUILESS_MAIN(TestBookArchiveExtractor)
#include "tst_book_archive_extractor.moc"
