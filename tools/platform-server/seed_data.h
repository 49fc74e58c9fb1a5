#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A country, city, region or school; parentId is the country of a city, the city of a region
// and the region of a school (0 for a country).
struct Place {
    int id = 0;
    QString nameEn;
    QString nameAr;
    int parentId = 0;
};

struct SeedBook {
    enum class Package {
        generated, // a package is built and served
        none,      // the record has no download address
        missing,   // the record names a package that answers 404
    };
    int id = 0;
    QString titleEn;
    QString titleAr;
    QString description;
    QString author;
    QString coverColor;
    QStringList tags;
    QString version;
    int pages = 6;
    Package package = Package::generated;
    bool active = true;
    int bigPackageMb = 0; // > 0 for the benchmark book: its package holds this many MB of images
};

struct Account {
    int id = 0;
    QString name;
    QString username;
    QString email;
    QString type;      // "student" or "teacher"
    QByteArray salt;   // hex
    QByteArray digest; // hex SHA-256 of salt bytes + password
    bool verified = true;
    std::optional<int> countryId;
    std::optional<int> cityId;
    std::optional<int> regionId;
    std::optional<int> schoolId;
    QList<int> bookIds;
};

struct AccessCode {
    QString code;
    int bookId = 0;
    bool used = false;
};

// Everything read from the seed folder; the server state starts from (and resets to) this.
struct SeedData {
    QList<Place> countries;
    QList<Place> cities;
    QList<Place> regions;
    QList<Place> schools;
    QList<SeedBook> books;
    QList<Account> accounts;
    QList<AccessCode> codes;
    // The version published is the build's own unless the command line says otherwise.
    QString downloadLink;

    static std::optional<SeedData> load(const QString& dir, QString* error);

    [[nodiscard]] const Place* find(const QList<Place>& places, std::optional<int> id) const;
    [[nodiscard]] const SeedBook* book(int id) const;
};
