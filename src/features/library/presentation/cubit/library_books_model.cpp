#include "features/library/presentation/cubit/library_books_model.h"

#include "features/library/presentation/cubit/library_state.h"

#include <QHash>

int LibraryBooksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_books.size());
}

QVariant LibraryBooksModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_books.size()) {
        return {};
    }
    const BookEntity& book = m_books.at(index.row());
    switch (role) {
    case BookRole:
        return bookForQml(book);
    case BookIdRole:
        return book.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryBooksModel::roleNames() const {
    return {{BookRole, "book"}, {BookIdRole, "bookId"}};
}

void LibraryBooksModel::setBooks(const QList<BookEntity>& books) {
    bool turnedUnavailable = false;
    {
        QHash<QString, bool> wasUnavailable;
        wasUnavailable.reserve(m_books.size());
        for (const BookEntity& book : m_books) {
            wasUnavailable.insert(book.id, book.contentUnavailable);
        }
        for (const BookEntity& book : books) {
            const auto before = wasUnavailable.constFind(book.id);
            if (book.contentUnavailable && before != wasUnavailable.constEnd() && !*before) {
                turnedUnavailable = true;
                break;
            }
        }
    }

    bool sameRows = books.size() == m_books.size();
    for (qsizetype row = 0; sameRows && row < books.size(); ++row) {
        sameRows = books.at(row).id == m_books.at(row).id;
    }
    if (sameRows) {
        for (qsizetype row = 0; row < books.size(); ++row) {
            if (!(books.at(row) == m_books.at(row))) {
                m_books[row] = books.at(row);
                const QModelIndex at = index(int(row));
                Q_EMIT dataChanged(at, at, {BookRole});
            }
        }
    } else {
        const qsizetype before = m_books.size();
        beginResetModel();
        m_books = books;
        endResetModel();
        if (before != m_books.size()) {
            Q_EMIT countChanged();
        }
    }
    if (turnedUnavailable) {
        Q_EMIT bookTurnedUnavailable();
    }
}
