#pragma once

#include "seed_data.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A file the server may send under /files/; only files listed this way are ever served.
struct ServedFile {
    QString path;
    QByteArray contentType;
    QByteArray etag; // strong validator, quoted
};

// Builds book packages (ZIP archives of web pages) and cover images into a cache folder, once
// per book and content version; a file that is already there is reused.
class PackageBuilder {
public:
    explicit PackageBuilder(QString cacheDir);

    std::optional<ServedFile> package(const SeedBook& book, QString* error);
    std::optional<ServedFile> cover(const SeedBook& book, QString* error);

private:
    [[nodiscard]] QString cachedPath(const QString& kind, const SeedBook& book,
                                     const QString& suffix) const;
    bool writePackage(const SeedBook& book, const QString& target, QString* error);

    QString m_cacheDir;
};
