#pragma once

#include "core/entities/book_entity.h"

#include <QString>

#include <optional>

// The reader's view of the library's in-memory book list: find a book, and put back a changed
// copy of it (reading progress). The library supplies the real one; until then no book is known.
class ReaderBookLookup {
public:
    virtual ~ReaderBookLookup() = default;
    // The first book with this id.
    [[nodiscard]] virtual std::optional<BookEntity> find(const QString& bookId) const = 0;
    // Replaces the first entry with the same id; never adds one.
    virtual void replace(const BookEntity& book) = 0;
};

class EmptyReaderBookLookup : public ReaderBookLookup {
public:
    [[nodiscard]] std::optional<BookEntity> find(const QString&) const override {
        return std::nullopt;
    }
    void replace(const BookEntity&) override {}
};
