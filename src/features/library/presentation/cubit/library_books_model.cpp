/*
 * Implements the grid's list model over its own copy of the books. setBooks compares the new list
 * with the current one by id, row by row. If the ids match in the same order, only rows whose book
 * changed are updated; any other change resets the model. data builds each card's facts from the
 * book and m_locale when asked, so setLocale only has to announce that the card role changed.
 */
#include "features/library/presentation/cubit/library_books_model.h"

int LibraryBooksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_books.size());
}

QVariant LibraryBooksModel::data(const QModelIndex& index, int role) const {
    // index(row) is already invalid for a row out of range, so bookAt and cardAt get an empty
    // QVariant past the end.
    if (!index.isValid() || index.row() >= m_books.size()) {
        return {};
    }
    const BookEntity& book = m_books.at(index.row());
    switch (role) {
    case BookRole:
        return bookForQml(book);
    case BookIdRole:
        return book.id;
    case CardRole:
        return QVariant::fromValue(BookCardFacts::of(
            book, m_locale, {.lockNotDownloaded = false, .canRetry = true, .canRemove = true}));
    default:
        return {};
    }
}

QVariant LibraryBooksModel::bookAt(int row) const {
    return data(index(row), BookRole);
}

QVariant LibraryBooksModel::cardAt(int row) const {
    return data(index(row), CardRole);
}

QHash<int, QByteArray> LibraryBooksModel::roleNames() const {
    return {{BookIdRole, "bookId"}, {BookRole, "book"}, {CardRole, "card"}};
}

void LibraryBooksModel::setBooks(const QList<BookEntity>& books) {
    // Worked out before m_books is replaced, because it compares the old list with the new one.
    const bool turnedUnavailable = BookCardFacts::turnedUnavailable(m_books, books);
    bool sameRows = books.size() == m_books.size();
    for (qsizetype row = 0; sameRows && row < books.size(); ++row) {
        sameRows = books.at(row).id == m_books.at(row).id;
    }
    if (sameRows) {
        for (qsizetype row = 0; row < books.size(); ++row) {
            if (!(books.at(row) == m_books.at(row))) {
                m_books[row] = books.at(row);
                const QModelIndex at = index(int(row));
                Q_EMIT dataChanged(at, at, {BookRole, CardRole});
            }
        }
    } else {
        const qsizetype before = m_books.size();
        beginResetModel();
        m_books = books;
        endResetModel();
        // Example: twelve books re-sorted still reset the model, since the ids move, but the count
        // stays 12, so countChanged is not emitted.
        if (before != m_books.size()) {
            Q_EMIT countChanged();
        }
    }
    if (turnedUnavailable) {
        Q_EMIT bookTurnedUnavailable();
    }
}

void LibraryBooksModel::setLocale(SupportedLocale locale) {
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    if (!m_books.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_books.size()) - 1), {CardRole});
    }
}
