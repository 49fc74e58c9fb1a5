/*
 * Derives what the library shows from its books. filterLibraryBooks keeps each book whose
 * lowercased title contains the trimmed, lowercased query and which carries the selected tag; the
 * all-books tag lets every book through. It sorts by title only for TitleAZ and otherwise keeps
 * the input order. tags lists the all-books tag first, then each book tag once, in order of first
 * appearance.
 */
#include "features/library/presentation/cubit/library_state.h"

#include <QColor>
#include <QSet>

#include <algorithm>

QList<BookEntity> filterLibraryBooks(const QList<BookEntity>& books,
                                     const LibraryFilters& filters) {
    const QString query = filters.searchQuery.trimmed().toLower();
    QList<BookEntity> passing;
    for (const BookEntity& book : books) {
        if (!query.isEmpty() && !book.title.toLower().contains(query)) {
            continue;
        }
        if (filters.selectedTag != LibraryFilters::allBooksTag &&
            !book.tags.contains(filters.selectedTag)) {
            continue;
        }
        passing.append(book);
    }
    if (filters.sort == LibrarySortOption::TitleAZ) {
        // Stable, so equal titles keep their input order; QString's < compares code units, so it
        // is case-sensitive.
        std::stable_sort(
            passing.begin(), passing.end(),
            [](const BookEntity& a, const BookEntity& b) { return a.title < b.title; });
    }
    return passing;
}

QStringList LibraryState::tags() const {
    QStringList result{LibraryFilters::allBooksTag};
    QSet<QString> seen{LibraryFilters::allBooksTag};
    for (const BookEntity& book : allBooks) {
        for (const QString& tag : book.tags) {
            if (!seen.contains(tag)) {
                seen.insert(tag);
                result.append(tag);
            }
        }
    }
    return result;
}
