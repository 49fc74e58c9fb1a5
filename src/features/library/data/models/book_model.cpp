/*
 * Converts book records between JSON and BookEntity in two ways. Server answers are read leniently
 * by fromJson: each field is looked up under several alternative keys, numbers may arrive as text,
 * nested "book" or "attributes" records are merged, and anything missing gets a default. The
 * device cache is written by toCacheJson and read strictly by fromCacheJson, where a missing
 * required key or a wrong type throws BookCacheFormatError. Addresses pass the same cleaning
 * helpers on both reading paths, so cached addresses follow the current rules.
 */
#include "features/library/data/models/book_model.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace {

const QString untitledBook = QStringLiteral("Untitled book");
const QString defaultAuthor = QStringLiteral("Tallowmere Books");

// Eight fixed cover colours, picked by paletteColorFor when a record has no usable colour.
constexpr std::array<quint32, 8> palette = {0xFF7A9B57u, 0xFFE8A33Du, 0xFF630004u, 0xFF2E6A3Du,
                                            0xFF4A7FB5u, 0xFF2E7D6Bu, 0xFFB5772Fu, 0xFF5B4B8Au};

// Throughout the server parsing, a JSON null counts as absent.
bool isPresent(const Json* value) {
    return value != nullptr && !value->is_null();
}

// The value of the first key that holds something other than null; an empty text counts as
// present and ends the search.
const Json* firstPresent(const Json& map, std::initializer_list<const char*> keys) {
    // A non-object yields nothing, so the caller's default applies. Example: {"id": null, "uuid":
    // "u1"} with keys id, uuid gives the value "u1".
    if (!map.is_object()) {
        return nullptr;
    }
    for (const char* key : keys) {
        auto it = map.find(key);
        if (it != map.end() && !it->is_null()) {
            return &*it;
        }
    }
    return nullptr;
}

// A text value without the copy JsonText::textForm makes (every book has a dozen of them).
QString textOf(const Json& value) {
    // Strings are read straight from the stored std::string; other types go through
    // JsonText::textForm.
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return JsonText::textForm(value);
}

QString stringOf(const Json* value, const QString& fallback = {}) {
    if (!isPresent(value)) {
        return fallback;
    }
    // Whitespace-only text counts as empty and returns the fallback.
    const QString text = textOf(*value).trimmed();
    return text.isEmpty() ? fallback : text;
}

std::optional<QString> stringOrNull(const Json* value) {
    QString text = stringOf(value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

int intOf(const Json* value) {
    if (!isPresent(value)) {
        return 0;
    }
    if (value->is_number()) {
        // Numbers round to the nearest integer, halves away from zero: 12.5 gives 13. Text "7"
        // gives 7, "7.6" gives 8, "abc" gives 0.
        return static_cast<int>(std::llround(value->get<double>()));
    }
    const QString text = textOf(*value).trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        return static_cast<int>(whole);
    }
    const double real = text.toDouble(&ok);
    if (ok && std::isfinite(real)) {
        return static_cast<int>(std::llround(real));
    }
    return 0;
}

double progressOf(const Json* value) {
    double result = 0.0;
    if (isPresent(value)) {
        if (value->is_number()) {
            result = value->get<double>();
        } else {
            bool ok = false;
            result = textOf(*value).trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(result)) {
                result = 0.0;
            }
        }
    }
    // Values above 1 are read as percentages: 45 gives 0.45, 250 gives 2.5 and clamps to 1, and
    // negatives clamp to 0.
    if (result > 1.0) {
        result /= 100.0;
    }
    return std::clamp(result, 0.0, 1.0);
}

bool isActiveOf(const Json* value) {
    if (!isPresent(value)) {
        // A missing flag means active; only "0" and "false" in any case, false, or the number 0
        // make a book inactive.
        return true;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        return value->get<double>() != 0.0;
    }
    const QString text = textOf(*value).trimmed().toLower();
    return text != QLatin1String("0") && text != QLatin1String("false");
}

QStringList tagsOf(const Json* value) {
    QStringList tags;
    if (!isPresent(value)) {
        return tags;
    }
    // Null or blank array elements are dropped; a single non-array value becomes one tag.
    if (value->is_array()) {
        for (const auto& element : *value) {
            const QString text = element.is_null() ? QString() : textOf(element).trimmed();
            if (!text.isEmpty()) {
                tags.append(text);
            }
        }
        return tags;
    }
    const QString single = stringOf(value);
    if (!single.isEmpty()) {
        tags.append(single);
    }
    return tags;
}

std::optional<QString> urlOrNull(const Json* value) {
    auto text = stringOrNull(value);
    if (!text) {
        return std::nullopt;
    }
    // A markdown link "[Read](x)" is reduced to x; the capture is lazy so surrounding spaces
    // inside the brackets are dropped.
    static const QRegularExpression markdownLink(
        QStringLiteral("^\\s*\\[[^\\]]*\\]\\(\\s*(.*?)\\s*\\)\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    QString s = *text;
    // Only a text starting with "[" can be a link; most are plain addresses.
    const auto first = std::find_if_not(s.cbegin(), s.cend(), [](QChar c) { return c.isSpace(); });
    if (first != s.cend() && *first == QLatin1Char('[')) {
        const auto match = markdownLink.match(s);
        if (match.hasMatch()) {
            s = match.captured(1);
        }
    }
    // Line breaks and tabs are removed, and a markdown-escaped "\_" becomes "_".
    s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t'));
    s.replace(QStringLiteral("\\_"), QStringLiteral("_"));
    s = s.trimmed();
    if (s.isEmpty()) {
        return std::nullopt;
    }
    return s;
}

// The online pages must be addressed by a page, not a folder.
std::optional<QString> contentUrlOrNull(const Json* value) {
    auto s = urlOrNull(value);
    if (!s) {
        return std::nullopt;
    }
    // Online pages are web pages: a file on a share or another application's protocol is not
    // content, and would reach the system through "Open externally".
    const QString scheme = QUrl(*s).scheme().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    QUrl url(*s, QUrl::StrictMode);
    // Text that does not parse strictly, or lacks a scheme or host, is returned cleaned but not
    // rewritten.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return s;
    }
    QString path = url.path();
    const QString last = path.section(QLatin1Char('/'), -1);
    // A last path segment containing a dot is taken as a page and kept as is.
    if (last.contains(QLatin1Char('.'))) {
        return s;
    }
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    // Otherwise the folder gets "index.html": "/books/b1" and "/books/b1/" both become
    // "/books/b1/index.html", and an empty path becomes "/index.html".
    url.setPath(path + QStringLiteral("index.html"));
    return url.toString();
}

quint32 coverColorOf(const Json* value, const QString& id) {
    // An integer colour is taken as is; text may carry a "#", whose first occurrence is removed
    // before hex parsing.
    if (isPresent(value) && value->is_number_integer()) {
        return static_cast<quint32>(value->get<qint64>());
    }
    QString text = isPresent(value) ? textOf(*value) : QString();
    const auto hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        text.remove(hash, 1);
    }
    bool ok = false;
    const qulonglong parsed = text.toULongLong(&ok, 16);
    if (ok && parsed <= 0xFFFFFFFFull) {
        auto colour = static_cast<quint32>(parsed);
        // Any value below 0xFF000000 is forced opaque: "#336699" gives 0xFF336699, and 0x80336699
        // also becomes 0xFF336699.
        if (colour < 0xFF000000u) {
            colour |= 0xFF000000u;
        }
        return colour;
    }
    // Text that is not hex, or exceeds 32 bits, falls back to the id-based palette colour.
    return BookModel::paletteColorFor(id);
}

// The record itself, or a merged copy when it nests its fields under "book" or "attributes".
// A pointer, not a reference: the answer may be the argument itself.
const Json* unwrap(const Json& map, Json& merged) {
    // "book" is tried before "attributes"; a null or non-object value there leaves the record as
    // it is.
    const Json* candidate = nullptr;
    auto book = map.find("book");
    if (book != map.end() && !book->is_null()) {
        candidate = &*book;
    } else {
        auto attributes = map.find("attributes");
        if (attributes != map.end() && !attributes->is_null()) {
            candidate = &*attributes;
        }
    }
    if (candidate == nullptr || !candidate->is_object()) {
        return &map;
    }
    // The nested keys overwrite outer keys of the same name: {"id": "1", "book": {"title": "T"}}
    // reads as id "1" and title "T".
    merged = map;
    for (auto it = candidate->begin(); it != candidate->end(); ++it) {
        merged[it.key()] = it.value();
    }
    return &merged;
}

const Json* extractList(const Json& value) {
    // Accepts a bare array or an object holding one under the first of the listed keys that is
    // present.
    if (value.is_array()) {
        return &value;
    }
    if (!value.is_object()) {
        return nullptr;
    }
    for (const char* key : {"data", "books", "my_books", "myBooks", "items", "result", "results"}) {
        auto it = value.find(key);
        if (it == value.end()) {
            continue;
        }
        if (it->is_array()) {
            return &*it;
        }
        if (it->is_object()) {
            // A nested object is searched with the same keys, so {"data": {"books": [...]}} works;
            // if that search finds nothing, later keys are not tried.
            return extractList(*it);
        }
    }
    return nullptr;
}

[[noreturn]] void wrongType(const char* key) {
    // Thrown only by the cache-reading helpers below.
    throw BookCacheFormatError(std::string("cached book: wrong type for ") + key);
}

const Json& required(const Json& map, const char* key) {
    auto it = map.find(key);
    // A missing required key is reported the same way as a wrong type.
    if (it == map.end()) {
        wrongType(key);
    }
    return *it;
}

QString requiredText(const Json& map, const char* key) {
    const Json& value = required(map, key);
    if (!value.is_string()) {
        wrongType(key);
    }
    return JsonText::toQString(value.get<std::string>());
}

// Missing keys read as null.
const Json* optionalValue(const Json& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> optionalText(const Json& map, const char* key) {
    const Json* value = optionalValue(map, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key);
    }
    return JsonText::toQString(value->get<std::string>());
}

Json textOrNull(const std::optional<QString>& text) {
    // nullopt is written as JSON null, which optionalText reads back as absent.
    return text ? Json(JsonText::toStd(*text)) : Json(nullptr);
}

} // namespace

// The id's UTF-16 code units are summed and taken modulo 8: "ab" gives 97 + 98 = 195, and 195 % 8
// = 3, the fourth colour. An empty id takes the first.
quint32 BookModel::paletteColorFor(const QString& id) {
    quint64 sum = 0;
    for (QChar c : id) {
        sum += c.unicode();
    }
    return palette[id.isEmpty() ? 0 : sum % palette.size()];
}

BookEntity BookModel::fromJson(const Json& input) {
    // A non-object gets the defaults and an empty id, so listFromJson and singleFromJson would not
    // keep it.
    if (!input.is_object()) {
        BookEntity empty;
        empty.title = untitledBook;
        empty.author = defaultAuthor;
        empty.coverColor = paletteColorFor({});
        return empty;
    }
    Json merged;
    // map points into either input or merged, and merged lives until the function returns.
    const Json& map = *unwrap(input, merged);
    BookEntity book;
    // The first present id key wins; a numeric id becomes its text form.
    book.id = stringOf(firstPresent(map, {"id", "book_id", "uuid", "slug", "code"}));

    const Json* title = firstPresent(map, {"title"});
    std::optional<QString> candidate;
    // A title object is localised: English is preferred, then Arabic, then "name" or "book_title",
    // then the placeholder title.
    if (title != nullptr && title->is_object()) {
        book.titleAr = stringOrNull(firstPresent(*title, {"ar"}));
        candidate = stringOrNull(firstPresent(*title, {"en"}));
    } else {
        candidate = stringOrNull(title);
    }
    if (!candidate) {
        candidate = book.titleAr;
    }
    // An empty "title" string still stops firstPresent, but stringOrNull turns it into nullopt, so
    // "name" is used: {"title": "", "name": "N"} gives "N".
    book.title =
        candidate ? *candidate : stringOf(firstPresent(map, {"name", "book_title"}), untitledBook);

    book.coverUrl = urlOrNull(firstPresent(map, {"cover", "cover_url"}));
    // Online content is only accepted as a web address, rewritten to a page as contentUrlOrNull
    // does.
    book.remoteContentUrl = contentUrlOrNull(firstPresent(map, {"path", "book_path"}));
    book.downloadUrl = urlOrNull(firstPresent(map, {"download", "download_url", "package", "zip"}));
    book.contentVersion =
        stringOrNull(firstPresent(map, {"version", "content_version", "book_version"}));
    book.author = stringOf(firstPresent(map, {"author", "author_name", "publisher", "writer"}),
                           defaultAuthor);
    // Needs book.id already set, since the palette fallback is derived from it.
    book.coverColor = coverColorOf(firstPresent(map, {"cover_color", "color"}), book.id);
    book.isActive = isActiveOf(firstPresent(map, {"is_active"}));
    book.fileSizeMb = intOf(firstPresent(map, {"file_size_mb", "file_size", "size_mb", "size"}));
    book.tags =
        tagsOf(firstPresent(map, {"tags", "categories", "labels", "age_group", "age_band"}));
    book.progressPercent =
        progressOf(firstPresent(map, {"progress", "progress_percent", "reading_progress"}));
    book.lastPageLabel =
        stringOrNull(firstPresent(map, {"last_page_label", "last_page", "last_read_label"}));
    return book;
}

QList<BookEntity> BookModel::listFromJson(const Json& value) {
    QList<BookEntity> books;
    const Json* list = extractList(value);
    if (list == nullptr) {
        return books;
    }
    books.reserve(static_cast<qsizetype>(list->size()));
    for (const auto& element : *list) {
        if (!element.is_object()) {
            continue;
        }
        BookEntity book = fromJson(element);
        // Records without an id or marked inactive are dropped silently.
        if (book.id.isEmpty() || !book.isActive) {
            continue;
        }
        books.append(std::move(book));
    }
    return books;
}

std::optional<BookEntity> BookModel::singleFromJson(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    // The record may sit under "book", "data" or "result", or be the value itself; a present
    // non-object there gives nullopt.
    const Json* candidate = firstPresent(value, {"book", "data", "result"});
    if (candidate == nullptr) {
        candidate = &value;
    }
    if (!candidate->is_object()) {
        return std::nullopt;
    }
    // Unlike listFromJson, an inactive book is still returned here.
    BookEntity book = fromJson(*candidate);
    if (book.id.isEmpty()) {
        return std::nullopt;
    }
    return book;
}

// Every field in this object is written, absent optional ones as null; the colour goes as an
// integer and the download status as its name.
Json BookModel::toCacheJson(const BookEntity& book) {
    Json tags = Json::array();
    for (const auto& tag : book.tags) {
        tags.push_back(JsonText::toStd(tag));
    }
    Json json = Json::object();
    json["id"] = JsonText::toStd(book.id);
    json["title"] = JsonText::toStd(book.title);
    json["titleAr"] = textOrNull(book.titleAr);
    json["author"] = JsonText::toStd(book.author);
    json["coverColor"] = static_cast<qint64>(book.coverColor);
    json["coverUrl"] = textOrNull(book.coverUrl);
    json["remoteContentUrl"] = textOrNull(book.remoteContentUrl);
    json["downloadUrl"] = textOrNull(book.downloadUrl);
    json["isActive"] = book.isActive;
    json["progressPercent"] = book.progressPercent;
    json["downloadProgress"] = book.downloadProgress;
    json["downloadStatus"] = JsonText::toStd(bookDownloadStatusName(book.downloadStatus));
    json["lastPageLabel"] = textOrNull(book.lastPageLabel);
    json["fileSizeMb"] = book.fileSizeMb;
    json["tags"] = std::move(tags);
    json["contentVersion"] = textOrNull(book.contentVersion);
    return json;
}

BookEntity BookModel::fromCacheJson(const Json& map) {
    if (!map.is_object()) {
        throw BookCacheFormatError("cached book is not an object");
    }
    // id, title, author and coverColor are required; every other key may be missing or null and
    // then keeps the entity's default.
    BookEntity book;
    book.id = requiredText(map, "id");
    book.title = requiredText(map, "title");
    book.author = requiredText(map, "author");
    const Json& colour = required(map, "coverColor");
    if (!colour.is_number_integer()) {
        wrongType("coverColor");
    }
    // The colour must be a JSON integer; a hex string, as the server form allows, is rejected
    // here.
    book.coverColor = static_cast<quint32>(colour.get<qint64>());
    book.titleAr = optionalText(map, "titleAr");
    book.lastPageLabel = optionalText(map, "lastPageLabel");
    book.contentVersion = optionalText(map, "contentVersion");

    if (const Json* active = optionalValue(map, "isActive")) {
        if (!active->is_boolean()) {
            wrongType("isActive");
        }
        book.isActive = active->get<bool>();
    }
    if (const Json* progress = optionalValue(map, "progressPercent")) {
        if (!progress->is_number()) {
            wrongType("progressPercent");
        }
        book.progressPercent = progress->get<double>();
    }
    if (const Json* progress = optionalValue(map, "downloadProgress")) {
        if (!progress->is_number()) {
            wrongType("downloadProgress");
        }
        book.downloadProgress = progress->get<double>();
    } else if (!book.lastPageLabel) {
        // Written before the two progresses were apart: without a page label the one value was
        // the download's, and read as reading progress it would offer the book to continue.
        book.downloadProgress = book.progressPercent;
        book.progressPercent = 0.0;
    }
    if (const Json* size = optionalValue(map, "fileSizeMb")) {
        if (!size->is_number_integer()) {
            wrongType("fileSizeMb");
        }
        book.fileSizeMb = static_cast<int>(size->get<qint64>());
    }
    if (const Json* tags = optionalValue(map, "tags")) {
        if (!tags->is_array()) {
            wrongType("tags");
        }
        for (const auto& tag : *tags) {
            if (!tag.is_string()) {
                wrongType("tags");
            }
            book.tags.append(JsonText::toQString(tag.get<std::string>()));
        }
    }
    // Addresses are cleaned again, so an older cache gets the current rules.
    for (auto [key, target] :
         {std::pair{"coverUrl", &book.coverUrl}, std::pair{"downloadUrl", &book.downloadUrl}}) {
        // The type is still checked strictly, but the text then passes the same cleaning as server
        // data.
        const Json* value = optionalValue(map, key);
        if (value != nullptr && !value->is_string()) {
            wrongType(key);
        }
        *target = urlOrNull(value);
    }
    const Json* content = optionalValue(map, "remoteContentUrl");
    if (content != nullptr && !content->is_string()) {
        wrongType("remoteContentUrl");
    }
    book.remoteContentUrl = contentUrlOrNull(content);
    // Unlike the other fields, a status of the wrong type does not throw; it and a missing status
    // read as notDownloaded.
    const Json* status = optionalValue(map, "downloadStatus");
    book.downloadStatus =
        status != nullptr && status->is_string()
            ? bookDownloadStatusFromName(JsonText::toQString(status->get<std::string>()))
            : BookDownloadStatus::notDownloaded;
    return book;
}
