/*
 * Keeps an in-memory ReaderBookLookup over the public books list. find returns a copy of the first
 * entry with a matching id, or nothing. replace overwrites that entry in place and adds nothing
 * when the id is absent.
 */
#pragma once

#include "features/reader/domain/repositories/reader_book_lookup.h"

#include <QList>

// A library book list the test fills.
class FakeReaderBookLookup : public ReaderBookLookup {
public:
    QList<BookEntity> books;

    [[nodiscard]] std::optional<BookEntity> find(const QString& bookId) const override {
        for (const BookEntity& book : books) {
            if (book.id == bookId) {
                return book;
            }
        }
        return std::nullopt;
    }
    void replace(const BookEntity& book) override {
        for (BookEntity& entry : books) {
            if (entry.id == book.id) {
                entry = book;
                return;
            }
        }
    }
};
