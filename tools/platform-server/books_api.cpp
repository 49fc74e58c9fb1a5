// The signed-in user's library and access-code redemption.
#include "api_support.h"

#include <QFileInfo>

using JsonSupport::str;

namespace {

// With label "cover" and url "u" this gives "[cover](u)".
QString markdownLink(const QString& label, const QString& url) {
    return QStringLiteral("[%1](%2)").arg(label, url);
}

// One book in the answer's shape. Addresses point at /files/, served without a token.
Json bookRecord(const ApiContext& context, const SeedBook& book, const BookFiles& files) {
    const QString& shape = context.shape;
    // Each shape name changes one aspect of the record: text_numbers turns numbers into strings
    // (42 becomes "42"), alt_keys renames keys, markdown_links wraps addresses, plain_titles
    // flattens the title, and nested_book moves the fields under book.
    const bool textNumbers = shape == QLatin1String("text_numbers");
    const bool altKeys = shape == QLatin1String("alt_keys");
    const auto number = [textNumbers](qint64 value) {
        return textNumbers ? Json(std::to_string(value)) : Json(value);
    };
    const auto link = [&shape](const QString& label, const QString& url) {
        return str(shape == QLatin1String("markdown_links") ? markdownLink(label, url) : url);
    };

    // The cover address is always given; download stays null when the book has no package.
    const QString cover = context.baseUrl + QStringLiteral("/files/covers/%1.png").arg(book.id);
    Json download = nullptr;
    if (book.package != SeedBook::Package::none) {
        download = link(QStringLiteral("download"),
                        context.baseUrl + QStringLiteral("/files/packages/%1.zip").arg(book.id));
    }
    const auto package = files.packages.constFind(book.id);
    // The size comes from the package file on disk; a book without an entry in files.packages
    // counts as 0 bytes.
    const qint64 bytes = package == files.packages.constEnd() ? 0 : QFileInfo(package->path).size();
    // Rounds up to whole MiB: 1 byte gives 1, 1048576 gives 1 and 1048577 gives 2; only a size of
    // 0 gives 0.
    const qint64 megabytes = bytes == 0 ? 0 : qMax<qint64>(1, (bytes + (1 << 20) - 1) >> 20);
    Json tags = Json::array();
    for (const QString& tag : book.tags) {
        tags.push_back(str(tag));
    }

    Json record;
    record[altKeys ? "book_id" : "id"] = number(book.id);
    // alt_keys and plain_titles give a single English name, while other shapes give both titles
    // under title.
    if (altKeys || shape == QLatin1String("plain_titles")) {
        record["name"] = str(book.titleEn);
    } else {
        record["title"] = Json{{"en", str(book.titleEn)}, {"ar", str(book.titleAr)}};
    }
    record["description"] = str(book.description);
    record[altKeys ? "publisher" : "author"] = str(book.author);
    record["cover_color"] = str(book.coverColor);
    record[altKeys ? "cover" : "cover_url"] = link(QStringLiteral("cover"), cover);
    record[altKeys ? "download" : "download_url"] = download;
    record[altKeys ? "book_version" : "content_version"] = str(book.version);
    record[altKeys ? "categories" : "tags"] = tags;
    record[altKeys ? "size_mb" : "file_size_mb"] = number(megabytes);
    record["pages"] = number(book.pages);
    // is_active follows the number rule too: "1" or "0" under text_numbers, a boolean otherwise.
    record["is_active"] = textNumbers ? Json(book.active ? "1" : "0") : Json(book.active);
    // progress is always reported as 0.
    record["progress"] = number(0);

    if (shape == QLatin1String("nested_book")) {
        // nested_book keeps id at the top and the other fields under book, so the inner copy loses
        // its id.
        Json inner = record;
        inner.erase("id");
        return Json{{"id", record["id"]}, {"book", inner}};
    }
    return record;
}

HttpResponse myBooks(ApiContext& context, const ServerState& state, const BookFiles& files) {
    Json list = Json::array();
    QList<int> seen;
    // Books are listed in the account's order; duplicate ids and ids with no seed book are
    // skipped.
    for (int id : context.account->bookIds) {
        const SeedBook* book = state.seed().book(id);
        if (book && !seen.contains(id)) {
            seen.append(id);
            list.push_back(bookRecord(context, *book, files));
        }
    }
    if (context.shape == QLatin1String("wrapped_books")) {
        return Api::ok(context, Json{{"books", list}});
    }
    if (context.shape == QLatin1String("items")) {
        // items answers with its own body instead of going through Api::ok.
        return HttpResponse::json(200, Json{{"status", true}, {"items", list}});
    }
    return Api::ok(context, list);
}

HttpResponse redeem(ApiContext& context, ServerState& state, const BookFiles& files) {
    const QString text = Api::field(context.body, "code");
    if (text.isEmpty()) {
        Api::FieldErrors errors;
        errors.add("code", QStringLiteral("The code field is required."));
        return errors.response();
    }
    AccessCode* code = state.accessCode(text);
    // A code whose book is not in the seed counts as invalid, the same as an unknown code.
    const SeedBook* book = code ? state.seed().book(code->bookId) : nullptr;
    if (!book) {
        return Api::fail(422, QStringLiteral("Invalid access code."));
    }
    if (code->used) {
        return Api::fail(422, QStringLiteral("This access code has already been used."));
    }
    // The code is spent even when the account already owns the book, and the book id is added only
    // once.
    code->used = true;
    if (!context.account->bookIds.contains(book->id)) {
        context.account->bookIds.append(book->id);
    }
    const Json record = bookRecord(context, *book, files);
    const QString message = QStringLiteral("Book unlocked successfully.");
    // list wraps the record in an array, book_key puts it under book, and other shapes return it
    // bare.
    if (context.shape == QLatin1String("list")) {
        return Api::ok(context, Json::array({record}), message);
    }
    if (context.shape == QLatin1String("book_key")) {
        return Api::ok(context, Json{{"book", record}}, message);
    }
    return Api::ok(context, record, message);
}

} // namespace

void addBookRoutes(ApiRouter& router, ServerState& state, const BookFiles& files) {
    router.add("GET", QStringLiteral("/api/my-books"), Access::signedIn,
               [&state, &files](ApiContext& context) { return myBooks(context, state, files); });
    router.add("POST", QStringLiteral("/api/book-codes/redeem"), Access::signedIn,
               [&state, &files](ApiContext& context) { return redeem(context, state, files); });
}
