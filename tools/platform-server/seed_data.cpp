/*
 * Reads the seed folder into a SeedData. Five JSON files are read in a fixed order, locations,
 * books, users, access codes and settings, and the first that cannot be opened or parsed stops the
 * load and leaves its message in *error. Each record is read field by field with defaults for
 * missing values, so a partial record still loads. A books, users or access-codes file whose top
 * level is not an array yields an empty list. find and book are linear searches by id that return
 * pointers into the seed's lists.
 */
#include "seed_data.h"

#include "json_support.h"

#include <QDir>
#include <QFile>

using JsonSupport::integer;
using JsonSupport::text;

namespace {

std::optional<Json> readJsonFile(const QDir& dir, const QString& name, QString* error) {
    QFile file(dir.filePath(name));
    // error is written without a null check, so callers must pass a valid pointer.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return std::nullopt;
    }
    Json value = JsonSupport::parse(file.readAll());
    if (value.is_discarded()) {
        *error = QStringLiteral("%1 is not valid JSON").arg(file.fileName());
        return std::nullopt;
    }
    return value;
}

// parentKey names the field holding the parent's id; a null key, used for countries, leaves
// parentId at 0.
QList<Place> readPlaces(const Json& list, const char* parentKey) {
    QList<Place> places;
    for (const Json& item : list) {
        Place place;
        // A missing or non-integer id becomes 0 rather than dropping the record.
        place.id = integer(item, "id").value_or(0);
        place.nameEn = text(item, "name_en");
        place.nameAr = text(item, "name_ar");
        place.parentId = parentKey ? integer(item, parentKey).value_or(0) : 0;
        places.append(place);
    }
    return places;
}

SeedBook readBook(const Json& item) {
    SeedBook book;
    book.id = integer(item, "id").value_or(0);
    book.titleEn = text(item, "title_en");
    book.titleAr = text(item, "title_ar");
    book.description = text(item, "description");
    book.author = text(item, "author");
    book.coverColor = text(item, "cover_color");
    book.version = text(item, "content_version");
    // Pages default to 6 and never go below 1: "pages": 0 or -3 both give 1.
    book.pages = qMax(1, integer(item, "pages").value_or(6));
    book.active = item.value("is_active", true);
    // Non-string tags are skipped rather than failing the load.
    for (const Json& tag : item.value("tags", Json::array())) {
        if (tag.is_string()) {
            book.tags.append(JsonSupport::qstr(tag.get<std::string>()));
        }
    }
    const QString package = text(item, "package");
    // Only "none" and "missing" are recognised; any other text, including a missing field, means a
    // generated package.
    book.package = package == QLatin1String("none")      ? SeedBook::Package::none
                   : package == QLatin1String("missing") ? SeedBook::Package::missing
                                                         : SeedBook::Package::generated;
    return book;
}

Account readAccount(const Json& item) {
    Account account;
    account.id = integer(item, "id").value_or(0);
    account.name = text(item, "name");
    account.username = text(item, "username");
    account.email = text(item, "email");
    account.type = text(item, "type");
    // Accounts count as verified unless the record says false.
    account.verified = item.value("verified", true);
    const Json password = item.value("password", Json::object());
    account.salt = text(password, "salt").toLatin1();
    // The digest is lowercased because digestOf produces lowercase hex with toHex, and the
    // comparison is byte for byte.
    account.digest = text(password, "sha256").toLatin1().toLower();
    // Unlike Place ids, these optional ids stay nullopt when absent instead of becoming 0.
    account.countryId = integer(item, "country_id");
    account.cityId = integer(item, "city_id");
    account.regionId = integer(item, "region_id");
    account.schoolId = integer(item, "school_id");
    // Only integer entries are kept, so strings or nulls in "books" are skipped.
    for (const Json& id : item.value("books", Json::array())) {
        if (id.is_number_integer()) {
            account.bookIds.append(id.get<int>());
        }
    }
    return account;
}

} // namespace

// Each read runs only when the one before it succeeded, so error holds the message of the first
// failure and later files are left untouched.
std::optional<SeedData> SeedData::load(const QString& dirPath, QString* error) {
    const QDir dir(dirPath);
    const auto locations = readJsonFile(dir, QStringLiteral("locations.json"), error);
    const auto books =
        locations ? readJsonFile(dir, QStringLiteral("books.json"), error) : std::nullopt;
    const auto users =
        books ? readJsonFile(dir, QStringLiteral("users.json"), error) : std::nullopt;
    const auto codes =
        users ? readJsonFile(dir, QStringLiteral("access_codes.json"), error) : std::nullopt;
    const auto settings =
        codes ? readJsonFile(dir, QStringLiteral("settings.json"), error) : std::nullopt;
    if (!settings) {
        return std::nullopt;
    }
    SeedData seed;
    // Each level names its parent: cities point to a country, regions to a city, schools to a
    // region.
    seed.countries = readPlaces(locations->value("countries", Json::array()), nullptr);
    seed.cities = readPlaces(locations->value("cities", Json::array()), "country_id");
    seed.regions = readPlaces(locations->value("regions", Json::array()), "city_id");
    seed.schools = readPlaces(locations->value("schools", Json::array()), "region_id");
    for (const Json& item : books->is_array() ? *books : Json::array()) {
        seed.books.append(readBook(item));
    }
    for (const Json& item : users->is_array() ? *users : Json::array()) {
        seed.accounts.append(readAccount(item));
    }
    for (const Json& item : codes->is_array() ? *codes : Json::array()) {
        seed.codes.append(
            {text(item, "code"), integer(item, "book_id").value_or(0), item.value("used", false)});
    }
    // Only download_link is taken from settings.json here; its other members are not read by this
    // function.
    seed.downloadLink = text(*settings, "download_link");
    return seed;
}

// A nullopt id gives nullptr without scanning; the pointer stays valid only while the list is left
// unmodified.
const Place* SeedData::find(const QList<Place>& places, std::optional<int> id) const {
    if (!id) {
        return nullptr;
    }
    for (const Place& place : places) {
        if (place.id == *id) {
            return &place;
        }
    }
    return nullptr;
}

// Returns the first book with that id, or nullptr when none matches.
const SeedBook* SeedData::book(int id) const {
    for (const SeedBook& book : books) {
        if (book.id == id) {
            return &book;
        }
    }
    return nullptr;
}
