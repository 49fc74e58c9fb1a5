#pragma once

#include "core/entities/book_entity.h"
#include "core/utils/json.h"

#include <QList>

#include <optional>
#include <stdexcept>

// A cached book record whose fields have the wrong types.
class BookCacheFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the server's book records, whatever layout they come in, and writes and reads the
// compact form the library is cached in. Reading server records never fails: every field has
// its accepted keys, a coercion and a default.
class BookModel {
public:
    [[nodiscard]] static BookEntity fromJson(const Json& map);
    // Books without an id or marked inactive are dropped; the server's order is kept.
    [[nodiscard]] static QList<BookEntity> listFromJson(const Json& value);
    [[nodiscard]] static std::optional<BookEntity> singleFromJson(const Json& value);

    [[nodiscard]] static Json toCacheJson(const BookEntity& book);
    // Throws BookCacheFormatError on a wrongly typed field.
    [[nodiscard]] static BookEntity fromCacheJson(const Json& map);

    // Exposed for the cover colour of books without one.
    [[nodiscard]] static quint32 paletteColorFor(const QString& id);
};
