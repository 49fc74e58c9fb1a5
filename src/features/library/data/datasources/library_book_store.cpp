/*
 * Holds the user's book list in memory and emits changed after writes. find scans the list by id.
 * mergeLibraryBooks rebuilds the list in the server's order, copying device-side download and
 * reading fields from the previous entry with the same id.
 */
#include "features/library/data/datasources/library_book_store.h"

#include <QHash>

std::optional<BookEntity> LibraryBookStore::find(const QString& id) const {
    for (const BookEntity& book : m_books) {
        if (book.id == id) {
            return book;
        }
    }
    return std::nullopt;
}

// Always emits changed, even when the new list equals the old one.
void LibraryBookStore::replaceLibraryBooks(const QList<BookEntity>& books) {
    m_books = books;
    Q_EMIT changed();
}

void LibraryBookStore::mergeLibraryBooks(const QList<BookEntity>& serverBooks) {
    // Index of the current list, so each server book finds its local copy with one hash lookup;
    // with duplicate local ids the later position wins, since insert replaces.
    QHash<QString, qsizetype> indexById;
    for (qsizetype i = 0; i < m_books.size(); ++i) {
        indexById.insert(m_books.at(i).id, i);
    }
    QList<BookEntity> merged;
    merged.reserve(serverBooks.size());
    for (const BookEntity& server : serverBooks) {
        const auto found = indexById.constFind(server.id);
        if (found == indexById.constEnd()) {
            merged.append(server);
            continue;
        }
        const BookEntity& local = m_books.at(*found);
        // Only download state and reading progress come from the local copy; every catalogue field
        // comes from the server.
        BookEntity::Changes changes;
        changes.downloadStatus = local.downloadStatus;
        changes.progressPercent = local.progressPercent;
        changes.downloadProgress = local.downloadProgress;
        changes.downloadStage = local.downloadStage;
        changes.downloadedBytes = local.downloadedBytes;
        changes.totalBytes = local.totalBytes;
        // The label goes into the changes only when the local book has one; otherwise the field is
        // left out of the changes.
        if (local.lastPageLabel) {
            changes.lastPageLabel = local.lastPageLabel;
        }
        merged.append(server.copyWith(changes));
    }
    m_books = std::move(merged);
    Q_EMIT changed();
}

bool LibraryBookStore::replaceBook(const BookEntity& book) {
    for (BookEntity& stored : m_books) {
        if (stored.id == book.id) {
            // An identical book still returns true but emits nothing.
            if (!(stored == book)) {
                stored = book;
                Q_EMIT changed();
            }
            return true;
        }
    }
    return false;
}

void LibraryBookStore::clear() {
    // Clearing an already empty store emits nothing.
    if (m_books.isEmpty()) {
        return;
    }
    m_books.clear();
    Q_EMIT changed();
}
