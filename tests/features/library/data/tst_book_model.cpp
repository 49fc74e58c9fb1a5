/*
 * Pins down how BookModel turns loosely shaped server JSON into BookEntity values and how its
 * cache form round-trips. Data-driven slots feed raw JSON text through fromJson, listFromJson or
 * singleFromJson and compare single fields, so each row isolates one key alias, coercion or
 * address rule. The cache slots build an object with toCacheJson, change it, and read it back with
 * fromCacheJson, which either restores defaults or throws BookCacheFormatError. The last slot
 * feeds one book in each envelope the local platform server answers with and expects identical
 * fields.
 */
#include "features/library/data/models/book_model.h"

#include <QTest>

namespace {
// Shorthand for the slots that parse a literal directly instead of fetching a QString column.
Json parse(const char* text) {
    return Json::parse(text);
}
} // namespace

// Registers std::optional<QString> with Qt's meta-type system, which QTest::addColumn and QFETCH
// need for the optional columns below.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestBookModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFieldsFromAnyAcceptedKey_data();
    void readsFieldsFromAnyAcceptedKey();
    void titlesPerLanguage_data();
    void titlesPerLanguage();
    void coercesNumbersProgressAndColours_data();
    void coercesNumbersProgressAndColours();
    void cleansAddresses_data();
    void cleansAddresses();
    void findsListsInWrappedAnswers_data();
    void findsListsInWrappedAnswers();
    void dropsBooksWithoutIdOrInactive();
    void nestedRecordWinsButKeepsOuterId();
    void singleFromJsonFindsTheBook();
    void cacheFormRoundTripsInKeyOrder();
    void cacheFormRefusesWrongTypes_data();
    void cacheFormRefusesWrongTypes();
    void derivedProperties();
    void serverShapeVariants_data();
    void serverShapeVariants();
};

// The expected values show that the first key present with a non-null value decides, that text is
// trimmed and that numbers become text.
void TestBookModel::readsFieldsFromAnyAcceptedKey_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("author");
    QTest::addColumn<int>("fileSizeMb");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<std::optional<QString>>("version");

    // Tag " b " is trimmed and the empty tag dropped, so three entries yield two.
    QTest::newRow("main keys")
        << R"J({"id":"b1","author":"Ann","file_size_mb":12,"tags":["a"," b ",""],"version":"3"})J"
        << "b1"
        << "Ann" << 12 << QStringList{"a", "b"} << std::optional<QString>("3");
    // Every field arrives under a second-choice key and as another type: numeric id 7 becomes "7",
    // text size "4" becomes 4, a single text category becomes a one-item list and numeric version
    // 2 becomes "2".
    QTest::newRow("alternative keys")
        << R"J({"book_id":7,"publisher":"Pub","size_mb":"4","categories":"kids","book_version":2})J"
        << "7"
        << "Pub" << 4 << QStringList{"kids"} << std::optional<QString>("2");
    // An empty id counts as found, so book_id 7 is never read and the id stays empty; a blank
    // author likewise stops the search and falls to the default author instead of reaching
    // "writer".
    QTest::newRow("empty text stops the search")
        << R"J({"id":"","book_id":7,"author":"  ","writer":"W"})J"
        << ""
        << "Tallowmere Books" << 0 << QStringList{} << std::optional<QString>();
    // Unlike empty text, null counts as absent, so the search goes on from id to uuid.
    QTest::newRow("null is skipped")
        << R"J({"id":null,"uuid":"u-1","age_band":["7-9"]})J"
        << "u-1"
        << "Tallowmere Books" << 0 << QStringList{"7-9"} << std::optional<QString>();
}

// Also checks that a freshly parsed book starts not downloaded and at the downloading stage,
// whatever the JSON holds.
void TestBookModel::readsFieldsFromAnyAcceptedKey() {
    QFETCH(QString, json);
    const BookEntity book = BookModel::fromJson(Json::parse(json.toStdString()));
    QTEST(book.id, "id");
    QTEST(book.author, "author");
    QTEST(book.fileSizeMb, "fileSizeMb");
    QTEST(book.tags, "tags");
    QTEST(book.contentVersion, "version");
    QCOMPARE(book.downloadStatus, BookDownloadStatus::notDownloaded);
    QCOMPARE(book.downloadStage, BookDownloadStage::downloading);
}

// A title object gives English to title and Arabic to titleAr; with only Arabic present, title
// takes the Arabic text too.
void TestBookModel::titlesPerLanguage_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<std::optional<QString>>("titleAr");

    QTest::newRow("both languages") << R"J({"title":{"en":"Sea","ar":"بحر"}})J"
                                    << "Sea" << std::optional<QString>("بحر");
    QTest::newRow("only arabic") << R"J({"title":{"ar":"بحر"}})J"
                                 << "بحر" << std::optional<QString>("بحر");
    QTest::newRow("plain title") << R"J({"title":" Sea "})J"
                                 << "Sea" << std::optional<QString>();
    QTest::newRow("name") << R"J({"name":"Named"})J"
                          << "Named" << std::optional<QString>();
    QTest::newRow("book_title") << R"J({"book_title":"Other"})J"
                                << "Other" << std::optional<QString>();
    // With no title key at all the fixed placeholder is expected.
    QTest::newRow("none") << R"J({"id":"x"})J"
                          << "Untitled book" << std::optional<QString>();
}

void TestBookModel::titlesPerLanguage() {
    QFETCH(QString, json);
    const BookEntity book = BookModel::fromJson(Json::parse(json.toStdString()));
    QTEST(book.title, "title");
    QTEST(book.titleAr, "titleAr");
}

// Progress ends as a fraction in 0..1, colours as 32-bit ARGB and sizes as whole megabytes; rows
// with neither an id nor a usable colour all expect the same fallback colour 0xFF7A9B57.
void TestBookModel::coercesNumbersProgressAndColours_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("progress");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<int>("size");

    // Text "80" is read as 80 percent, giving 0.8; the expected colour is computed with
    // paletteColorFor for the same id rather than written out.
    QTest::newRow("text progress 80")
        << R"J({"id":"x","progress":"80"})J" << 0.8 << BookModel::paletteColorFor("x") << 0;
    // 150 is held at the top of the range, 1.0, and -3 at the bottom, 0.0, while a value already
    // below one such as 0.45 passes unchanged.
    QTest::newRow("progress 150 clamps") << R"J({"progress":150})J" << 1.0 << 0xFF7A9B57u << 0;
    QTest::newRow("negative progress") << R"J({"progress":-3})J" << 0.0 << 0xFF7A9B57u << 0;
    QTest::newRow("fraction") << R"J({"reading_progress":0.45})J" << 0.45 << 0xFF7A9B57u << 0;
    // Hex digits are accepted in either case, with or without a leading #, and six digits get a
    // fully opaque alpha.
    QTest::newRow("six hex digits") << R"J({"cover_color":"#1a2B3c"})J" << 0.0 << 0xFF1A2B3Cu << 0;
    // With eight digits the first pair is alpha: 0x10 is replaced by 0xFF, giving 0xFF203040,
    // while an alpha already at FF is kept as is.
    QTest::newRow("eight digits low alpha")
        << R"J({"color":"10203040"})J" << 0.0 << 0xFF203040u << 0;
    QTest::newRow("opaque kept") << R"J({"color":"#FFAABBCC"})J" << 0.0 << 0xFFAABBCCu << 0;
    // A JSON number is taken as the ARGB value itself: 4278190335 is 0xFF0000FF.
    QTest::newRow("integer colour") << R"J({"color":4278190335})J" << 0.0 << 0xFF0000FFu << 0;
    // A colour name is not parsed, so the colour derived from the id "A" is expected.
    QTest::newRow("name falls back to palette")
        << R"J({"id":"A","color":"teal"})J" << 0.0 << 0xFFE8A33Du << 0;
    // Sizes round half away from zero, "2.5" giving 3 and -2.5 giving -3; text that is not a
    // number gives 0.
    QTest::newRow("real size rounds") << R"J({"size":"2.5"})J" << 0.0 << 0xFF7A9B57u << 3;
    QTest::newRow("number size rounds") << R"J({"file_size":-2.5})J" << 0.0 << 0xFF7A9B57u << -3;
    QTest::newRow("junk size") << R"J({"size":"big"})J" << 0.0 << 0xFF7A9B57u << 0;
}

// Progress is compared with a tolerance, since a value computed from 80 need not match the literal
// 0.8 bit for bit.
void TestBookModel::coercesNumbersProgressAndColours() {
    QFETCH(QString, json);
    const BookEntity book = BookModel::fromJson(Json::parse(json.toStdString()));
    QFETCH(double, progress);
    QVERIFY2(qAbs(book.progressPercent - progress) < 1e-9,
             qPrintable(QString::number(book.progressPercent)));
    QTEST(book.coverColor, "colour");
    QTEST(book.fileSizeMb, "size");
}

// Addresses come out trimmed, unwrapped from markdown links and stripped of control characters;
// cover keys fill coverUrl, download and zip fill downloadUrl, and path keys fill
// remoteContentUrl.
void TestBookModel::cleansAddresses_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<std::optional<QString>>("cover");
    QTest::addColumn<std::optional<QString>>("content");
    QTest::addColumn<std::optional<QString>>("download");

    // The raw text holds a JSON-escaped backslash, so the address reads a\_b.png; the markdown
    // escape is dropped to give a_b.png, and the spaces inside the download link's parentheses go.
    QTest::newRow("markdown with escaped underscore")
        << R"J({"cover":"[cover](https://x.test/a\\_b.png)","download":"[z]( https://x.test/p.zip )"})J"
        << std::optional<QString>("https://x.test/a_b.png") << std::optional<QString>()
        << std::optional<QString>("https://x.test/p.zip");
    QTest::newRow("blank cover") << R"J({"cover_url":"   "})J" << std::optional<QString>()
                                 << std::optional<QString>() << std::optional<QString>();
    // The JSON \n and \t become real control characters, which are removed wherever they sit in
    // the address.
    QTest::newRow("line breaks removed")
        << R"J({"zip":"https://x.test/\n12.zip\t"})J" << std::optional<QString>()
        << std::optional<QString>() << std::optional<QString>("https://x.test/12.zip");
    // A content address without a file name gets index.html appended; with a query, as in the next
    // row, the page goes before ?q=1.
    QTest::newRow("folder gets index")
        << R"J({"path":"https://x.test/books/12"})J" << std::optional<QString>()
        << std::optional<QString>("https://x.test/books/12/index.html") << std::optional<QString>();
    QTest::newRow("folder with slash")
        << R"J({"path":"https://x.test/books/12/?q=1"})J" << std::optional<QString>()
        << std::optional<QString>("https://x.test/books/12/index.html?q=1")
        << std::optional<QString>();
    // A bare origin gets /index.html, while an address ending in a file name such as start.htm is
    // left alone.
    QTest::newRow("bare origin") << R"J({"book_path":"https://x.test"})J"
                                 << std::optional<QString>()
                                 << std::optional<QString>("https://x.test/index.html")
                                 << std::optional<QString>();
    QTest::newRow("file kept") << R"J({"path":"https://x.test/b/start.htm"})J"
                               << std::optional<QString>()
                               << std::optional<QString>("https://x.test/b/start.htm")
                               << std::optional<QString>();
    // file: and javascript: addresses come back as no address at all.
    QTest::newRow("file address refused")
        << R"J({"path":"file://host/share/x.exe"})J" << std::optional<QString>()
        << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("script address refused")
        << R"J({"book_path":"javascript:alert(1)"})J" << std::optional<QString>()
        << std::optional<QString>() << std::optional<QString>();
    // A relative path is kept as written, without index.html added.
    QTest::newRow("relative kept")
        << R"J({"path":"books/12"})J" << std::optional<QString>()
        << std::optional<QString>("books/12") << std::optional<QString>();
}

void TestBookModel::cleansAddresses() {
    QFETCH(QString, json);
    const BookEntity book = BookModel::fromJson(Json::parse(json.toStdString()));
    QTEST(book.coverUrl, "cover");
    QTEST(book.remoteContentUrl, "content");
    QTEST(book.downloadUrl, "download");
}

// Rows show which wrapper keys are searched for the book list and that the first candidate found
// decides.
void TestBookModel::findsListsInWrappedAnswers_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("array") << R"J([{"id":1},{"id":2}])J" << QStringList{"1", "2"};
    QTest::newRow("data.books") << R"J({"data":{"books":[{"id":"a"}]}})J" << QStringList{"a"};
    QTest::newRow("items") << R"J({"status":true,"items":[{"id":"i"}]})J" << QStringList{"i"};
    // data is an object without a list, yet the top-level books array is not used: the object ends
    // the search and the result is empty.
    QTest::newRow("object ends the search")
        << R"J({"data":{"other":1},"books":[{"id":"b"}]})J" << QStringList{};
    // A text value under data is passed over, so the search reaches results.
    QTest::newRow("text skipped") << R"J({"data":"none","results":[{"id":"r"}]})J"
                                  << QStringList{"r"};
    QTest::newRow("not a list") << R"J("hello")J" << QStringList{};
    // Items that are not objects are skipped and the object among them is still parsed.
    QTest::newRow("non-objects skipped") << R"J([1,"x",{"id":"ok"},null])J" << QStringList{"ok"};
}

void TestBookModel::findsListsInWrappedAnswers() {
    QFETCH(QString, json);
    QStringList ids;
    for (const auto& book : BookModel::listFromJson(Json::parse(json.toStdString()))) {
        ids << book.id;
    }
    QTEST(ids, "ids");
}

// The first record's empty id hides book_id 7, so it is dropped; number id 42 is kept as "42";
// is_active 0 and "FALSE " (case and blanks ignored) drop a book, while "yes" and true keep it.
void TestBookModel::dropsBooksWithoutIdOrInactive() {
    const auto books = BookModel::listFromJson(parse(
        R"J([{"id":"","book_id":7},{"id":42},{"id":"off","is_active":0},{"id":"off2","is_active":"FALSE "},
            {"id":"on","is_active":"yes"},{"id":"on2","is_active":true}])J"));
    QStringList ids;
    for (const auto& book : books) {
        ids << book.id;
    }
    QCOMPARE(ids, (QStringList{"42", "on", "on2"}));
}

// Fields of a nested book object win over the outer ones, but the id stays the outer one; a null
// book is passed over, so attributes supplies the fields.
void TestBookModel::nestedRecordWinsButKeepsOuterId() {
    const BookEntity book = BookModel::fromJson(
        parse(R"J({"id":"outer","title":"Outer","book":{"title":"Inner","author":"In"}})J"));
    QCOMPARE(book.id, QStringLiteral("outer"));
    QCOMPARE(book.title, QStringLiteral("Inner"));
    QCOMPARE(book.author, QStringLiteral("In"));
    const BookEntity attributes =
        BookModel::fromJson(parse(R"J({"id":"o","book":null,"attributes":{"title":"Attr"}})J"));
    QCOMPARE(attributes.title, QStringLiteral("Attr"));
}

// A single record is found under book, under data or at the top level, and unlike listFromJson an
// inactive record is still returned; a list under data, a record with no id and a top-level array
// all give nothing.
void TestBookModel::singleFromJsonFindsTheBook() {
    QCOMPARE(BookModel::singleFromJson(parse(R"J({"book":{"id":"b"}})J"))->id, QStringLiteral("b"));
    QCOMPARE(BookModel::singleFromJson(parse(R"J({"data":{"id":"d","is_active":0}})J"))->id,
             QStringLiteral("d"));
    QCOMPARE(BookModel::singleFromJson(parse(R"J({"id":"self"})J"))->id, QStringLiteral("self"));
    QVERIFY(!BookModel::singleFromJson(parse(R"J({"data":[{"id":"x"}]})J")));
    QVERIFY(!BookModel::singleFromJson(parse(R"J({"title":"no id"})J")));
    QVERIFY(!BookModel::singleFromJson(parse(R"J([{"id":"x"}])J")));
}

// The cache form uses fixed camel-case keys in a fixed order, and a book must survive dump and
// parse unchanged.
void TestBookModel::cacheFormRoundTripsInKeyOrder() {
    BookEntity book = BookModel::fromJson(parse(
        R"J({"id":"b","title":{"en":"T","ar":"ع"},"author":"A","cover_color":"#010203",
            "cover":"https://x.test/c.png","path":"https://x.test/b/","download":"https://x.test/b.zip",
            "progress":0.5,"last_page":"p3","size":9,"tags":["x","y"],"version":"v2"})J"));
    // A non-default status proves the status is stored, here as the text "downloaded".
    book = book.copyWith({.downloadStatus = BookDownloadStatus::downloaded});
    const Json cache = BookModel::toCacheJson(book);
    std::vector<std::string> keys;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        keys.push_back(it.key());
    }
    QCOMPARE(keys,
             (std::vector<std::string>{"id", "title", "titleAr", "author", "coverColor", "coverUrl",
                                       "remoteContentUrl", "downloadUrl", "isActive",
                                       "progressPercent", "downloadProgress", "downloadStatus",
                                       "lastPageLabel", "fileSizeMb", "tags", "contentVersion"}));
    QVERIFY(cache["downloadStatus"] == Json("downloaded"));
    QCOMPARE(BookModel::fromCacheJson(Json::parse(cache.dump())), book);

    // Local transfer fields are not cached.
    const BookEntity running =
        book.copyWith({.downloadedBytes = 10, .totalBytes = 20, .contentUnavailable = true});
    // downloadedBytes, totalBytes and contentUnavailable are not written, so reading back gives
    // the book without them.
    QCOMPARE(BookModel::fromCacheJson(BookModel::toCacheJson(running)), book);

    // Null fields fall back to their defaults: active, zero progress, zero size and no tags; an
    // unknown status text reads as not downloaded.
    Json nulls = cache;
    nulls["isActive"] = nullptr;
    nulls["progressPercent"] = nullptr;
    nulls["fileSizeMb"] = nullptr;
    nulls["tags"] = nullptr;
    nulls["downloadStatus"] = "odd";
    const BookEntity defaults = BookModel::fromCacheJson(nulls);
    QVERIFY(defaults.isActive);
    QCOMPARE(defaults.progressPercent, 0.0);
    QCOMPARE(defaults.fileSizeMb, 0);
    QVERIFY(defaults.tags.isEmpty());
    QCOMPARE(defaults.downloadStatus, BookDownloadStatus::notDownloaded);

    // Written before reading and download progress were apart: the one value was the reader's
    // only when the reader also left its page label.
    Json older = cache;
    // An entry without downloadProgress is read the older way: with a null page label the single
    // value 1.0 moves to downloadProgress and reading progress is 0, while with a label 0.25 stays
    // reading progress.
    older.erase("downloadProgress");
    older["progressPercent"] = 1.0;
    older["lastPageLabel"] = nullptr;
    const BookEntity downloadOnly = BookModel::fromCacheJson(older);
    QCOMPARE(downloadOnly.progressPercent, 0.0);
    QCOMPARE(downloadOnly.downloadProgress, 1.0);
    older["progressPercent"] = 0.25;
    older["lastPageLabel"] = "Page 3 of 12";
    const BookEntity read = BookModel::fromCacheJson(older);
    QCOMPARE(read.progressPercent, 0.25);
    QCOMPARE(read.downloadProgress, 0.0);
}

// Each row damages one field of an otherwise valid cache entry; an empty value means the key is
// removed instead of replaced.
void TestBookModel::cacheFormRefusesWrongTypes_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Unlike the server form, the cache form does not accept a colour as text, an id as a number
    // or a boolean as text.
    QTest::newRow("coverColor text") << "coverColor"
                                     << R"J("#fff")J";
    QTest::newRow("id number") << "id"
                               << "3";
    QTest::newRow("title missing") << "title"
                                   << "";
    QTest::newRow("titleAr number") << "titleAr"
                                    << "1";
    QTest::newRow("isActive text") << "isActive"
                                   << R"J("true")J";
    QTest::newRow("progress text") << "progressPercent"
                                   << R"J("0.3")J";
    QTest::newRow("size real") << "fileSizeMb"
                               << "1.5";
    QTest::newRow("tags numbers") << "tags"
                                  << "[1]";
    QTest::newRow("coverUrl number") << "coverUrl"
                                     << "5";
}

// The smallest book that caches cleanly, with id, title and author, so only the damaged key can
// cause the throw.
void TestBookModel::cacheFormRefusesWrongTypes() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    BookEntity book;
    book.id = "b";
    book.title = "T";
    book.author = "A";
    Json cache = BookModel::toCacheJson(book);
    if (value.isEmpty()) {
        cache.erase(key.toStdString());
    } else {
        cache[key.toStdString()] = Json::parse(value.toStdString());
    }
    // Each mismatch must raise BookCacheFormatError rather than yield a partly filled book.
    QVERIFY_THROWS_EXCEPTION(BookCacheFormatError, (void)BookModel::fromCacheJson(cache));
}

// A blank Arabic title falls back to the English one for "ar"; a book with no package, no
// downloaded status and no remote address has no usable content.
void TestBookModel::derivedProperties() {
    BookEntity book;
    book.title = "Sea";
    book.titleAr = "  ";
    QCOMPARE(book.displayTitle("ar"), QStringLiteral("Sea"));
    book.titleAr = "بحر";
    QCOMPARE(book.displayTitle("ar"), QStringLiteral("بحر"));
    QCOMPARE(book.displayTitle("en"), QStringLiteral("Sea"));
    QVERIFY(book.hasNoUsableContent());
    // A download address of blanks only does not count as a package.
    book.downloadUrl = " ";
    QVERIFY(!book.hasDownloadablePackage());
    QVERIFY(
        book.copyWith({.downloadStatus = BookDownloadStatus::downloaded}).hasNoUsableContent() ==
        false);
    book.remoteContentUrl = "https://x.test/index.html";
    QVERIFY(book.hasRemoteContent());
    QVERIFY(!book.hasNoUsableContent());
    // copyWith sets lastPageLabel to an explicitly empty optional, and the result must hold no
    // label.
    QCOMPARE(book.copyWith({.lastPageLabel = std::optional<QString>()}).lastPageLabel,
             std::optional<QString>());
}

// The local platform server's my-books layouts, as the records of one book arrive in each.
void TestBookModel::serverShapeVariants_data() {
    // Each row is one layout: a plain data list, data.books, a nested book record, markdown links,
    // numbers as text and second-choice keys.
    QTest::addColumn<QString>("json");
    QTest::newRow("envelope")
        << R"J({"status":true,"data":[{"id":3,"title":{"en":"Sea","ar":"بحر"},"author":"Ann","cover_url":"http://h/files/covers/3.png","download_url":"http://h/files/packages/3.zip","content_version":"1","file_size_mb":2,"is_active":true,"progress":0}]})J";
    QTest::newRow("wrapped_books")
        << R"J({"status":true,"data":{"books":[{"id":3,"title":{"en":"Sea","ar":"بحر"},"author":"Ann","cover_url":"http://h/files/covers/3.png","download_url":"http://h/files/packages/3.zip","content_version":"1","file_size_mb":2}]}})J";
    QTest::newRow("nested_book")
        << R"J({"status":true,"data":[{"id":3,"book":{"title":{"en":"Sea","ar":"بحر"},"author":"Ann","cover_url":"http://h/files/covers/3.png","download_url":"http://h/files/packages/3.zip","content_version":"1","file_size_mb":2}}]})J";
    QTest::newRow("markdown_links")
        << R"J({"status":true,"data":[{"id":3,"title":{"en":"Sea","ar":"بحر"},"author":"Ann","cover_url":"[cover](http://h/files/covers/3.png)","download_url":"[package](http://h/files/packages/3.zip)","content_version":"1","file_size_mb":2}]})J";
    QTest::newRow("text_numbers")
        << R"J({"status":true,"data":[{"id":"3","title":{"en":"Sea","ar":"بحر"},"author":"Ann","cover_url":"http://h/files/covers/3.png","download_url":"http://h/files/packages/3.zip","content_version":"1","file_size_mb":"2","is_active":"1","progress":"0"}]})J";
    QTest::newRow("alt_keys")
        << R"J({"status":true,"data":[{"book_id":3,"title":{"en":"Sea","ar":"بحر"},"publisher":"Ann","cover":"http://h/files/covers/3.png","download":"http://h/files/packages/3.zip","book_version":"1","size_mb":2}]})J";
}

// Exactly one book is expected per layout, so both a wrapper misread as a second entry and a
// dropped record fail here.
void TestBookModel::serverShapeVariants() {
    QFETCH(QString, json);
    const auto books = BookModel::listFromJson(Json::parse(json.toStdString()));
    QCOMPARE(books.size(), 1);
    const BookEntity& book = books.first();
    QCOMPARE(book.id, QStringLiteral("3"));
    QCOMPARE(book.title, QStringLiteral("Sea"));
    QCOMPARE(book.titleAr, std::optional<QString>("بحر"));
    QCOMPARE(book.author, QStringLiteral("Ann"));
    QCOMPARE(book.coverUrl, std::optional<QString>("http://h/files/covers/3.png"));
    QCOMPARE(book.downloadUrl, std::optional<QString>("http://h/files/packages/3.zip"));
    QCOMPARE(book.contentVersion, std::optional<QString>("1"));
    QCOMPARE(book.fileSizeMb, 2);
}

QTEST_GUILESS_MAIN(TestBookModel)
#include "tst_book_model.moc"
