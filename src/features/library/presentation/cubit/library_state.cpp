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
    if (filters.sort == LibrarySortOption::titleAZ) {
        std::stable_sort(
            passing.begin(), passing.end(),
            [](const BookEntity& a, const BookEntity& b) { return a.title < b.title; });
    }
    return passing;
}

QVariantMap bookForQml(const BookEntity& book) {
    return {
        {QStringLiteral("id"), book.id},
        {QStringLiteral("title"), book.title},
        {QStringLiteral("titleEn"), book.displayTitle(QStringLiteral("en"))},
        {QStringLiteral("titleAr"), book.displayTitle(QStringLiteral("ar"))},
        {QStringLiteral("author"), book.author},
        {QStringLiteral("coverColor"), QColor::fromRgba(book.coverColor)},
        {QStringLiteral("hasCoverImage"), book.hasCoverImage()},
        {QStringLiteral("coverUrl"), book.coverUrl.value_or(QString())},
        {QStringLiteral("status"), bookDownloadStatusName(book.downloadStatus)},
        {QStringLiteral("stage"), bookDownloadStageName(book.downloadStage)},
        {QStringLiteral("progress"), book.downloadProgress},
        {QStringLiteral("downloadedBytes"), double(book.downloadedBytes)},
        {QStringLiteral("totalBytes"), double(book.totalBytes)},
        {QStringLiteral("fileSizeMb"), book.fileSizeMb},
        {QStringLiteral("contentUnavailable"), book.contentUnavailable},
        {QStringLiteral("hasDownloadablePackage"), book.hasDownloadablePackage()},
        {QStringLiteral("hasRemoteContent"), book.hasRemoteContent()},
        {QStringLiteral("hasNoUsableContent"), book.hasNoUsableContent()},
    };
}

QVariantList LibraryState::visibleBooksForQml() const {
    QVariantList list;
    list.reserve(visibleBooks.size());
    for (const BookEntity& book : visibleBooks) {
        list.append(bookForQml(book));
    }
    return list;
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
