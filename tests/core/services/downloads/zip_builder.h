/*
 * Builds zip archives for tests with libzip, so a test can include entries that normal packers
 * would not produce. Each planned entry becomes a directory, a file or a file marked as a Unix
 * symlink. The function returns whether the archive was written.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <sys/stat.h>

// Builds test archives with libzip, including entries a real packer would refuse to make.
struct ZipEntryPlan {
    QString name;
    QByteArray content;
    bool symlink = false;
    bool directory = false;
};

inline bool buildZip(const QString& path, const QList<ZipEntryPlan>& entries) {
    // Any old archive at the path is removed first, so a rebuilt archive never keeps entries from
    // an earlier run.
    QFile::remove(path);
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        if (entry.directory) {
            zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // zip_source_buffer with freep 0 neither copies nor frees the bytes, so each entry's
        // content is copied to the heap first.
        auto* copy = new QByteArray(entry.content);
        zip_source_t* source = zip_source_buffer(archive, copy->constData(),
                                                 static_cast<zip_uint64_t>(copy->size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // On failure the source is not yet owned by the archive, so it is freed here, and the
        // half-built archive is discarded without writing.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (entry.symlink) {
            // Zip keeps the Unix mode in the high 16 bits of the external attributes; S_IFLNK
            // there marks the entry as a symlink whose content is its target.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        }
        // The buffers must live until zip_close writes them.
        static QList<QByteArray*> keep;
        keep.append(copy);
    }
    // Only zip_close reads the buffers and writes the file, so the result depends on its success.
    return zip_close(archive) == 0;
}
