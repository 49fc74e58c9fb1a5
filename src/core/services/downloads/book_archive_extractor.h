#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// What an unpack wrote: the start page and every file, relative to the target folder with "/"
// separators, in archive order.
struct ExtractedBook {
    QString indexRelativePath;
    QStringList files;
};

// Caps that keep a hostile package from filling the disk.
struct ExtractionLimits {
    qint64 maxFiles = 50'000;
    qint64 maxTotalBytes = 8'589'934'592LL; // 8 GiB
};

// Unpacks a book package into a fresh folder, refusing every entry that could land outside it,
// and finds the start page. A refused or unreadable package leaves a plain-text report beside
// it (package path + ".error.txt") and throws BookArchiveException.
class BookArchiveExtractor {
public:
    // The work runs on the thread pool; the caller's loop keeps running meanwhile.
    static QCoro::Task<ExtractedBook> extract(QString targetDir, QString packagePath,
                                              ExtractionLimits limits = {});
    // The same, on the calling thread.
    static ExtractedBook extractBlocking(const QString& targetDir, const QString& packagePath,
                                         const ExtractionLimits& limits = {});

    // A safe relative path ("/"-separated) for an entry name, or nothing for names that could
    // climb out of the target folder.
    [[nodiscard]] static std::optional<QString> sanitize(const QString& name);
    // The shallowest index.html (any letter case), first in archive order among equals.
    [[nodiscard]] static QString resolveIndexPath(const QStringList& files);
    [[nodiscard]] static QString reportPathFor(const QString& packagePath);
};
