#pragma once

#include "core/entities/book_entity.h"

#include <QList>
#include <QObject>

#include <optional>

// The list of the signed-in user's books, in the server's order: one registry row. Only the
// library repository writes the list; the reader's book lookup puts reading progress back into
// single books, and sign-out empties it. Touched only from the GUI thread.
class LibraryBookStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const QList<BookEntity>& books() const { return m_books; }
    [[nodiscard]] bool isEmpty() const { return m_books.isEmpty(); }
    [[nodiscard]] std::optional<BookEntity> find(const QString& id) const;

    void replaceLibraryBooks(const QList<BookEntity>& books);
    // The server's list in the server's order; a book already known keeps its local download
    // and reading fields. Books the server no longer lists are dropped.
    void mergeLibraryBooks(const QList<BookEntity>& serverBooks);
    // Replaces the book of the same id; false (and no change) when the store has none.
    bool replaceBook(const BookEntity& book);
    void clear();

Q_SIGNALS:
    void changed();

private:
    QList<BookEntity> m_books;
};
