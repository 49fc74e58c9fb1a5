#pragma once

#include "core/entities/book_entity.h"
#include "core/network/failure.h"
#include "library_status.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <optional>

using LibrarySortOption = LibrarySort::Option;

struct LibraryFilters {
    static inline const QString allBooksTag = QStringLiteral("All Books");

    QString searchQuery;
    QString selectedTag = allBooksTag;
    LibrarySortOption sort = LibrarySortOption::RecentlyAdded;

    bool operator==(const LibraryFilters&) const = default;
};

// The library screen's one state value; `kind` tells which of the five states it is, and only
// that state's fields are meaningful.
struct LibraryState {
    Q_GADGET
    QML_VALUE_TYPE(libraryState)
    Q_PROPERTY(LibraryStatus::Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(int bookCount READ bookCount CONSTANT)
    Q_PROPERTY(QStringList tags READ tags CONSTANT)
    Q_PROPERTY(QString searchQuery READ searchQuery CONSTANT)
    Q_PROPERTY(QString selectedTag READ selectedTag CONSTANT)
    Q_PROPERTY(LibrarySort::Option sort READ sortOption CONSTANT)
    Q_PROPERTY(QDateTime lastSyncedAt READ lastSyncedAtForQml CONSTANT)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage CONSTANT)
    Q_PROPERTY(int errorKind READ errorKindValue CONSTANT)
public:
    using Kind = LibraryStatus::Kind;

    Kind kind = Kind::Initial;
    QList<BookEntity> allBooks;
    QList<BookEntity> visibleBooks;
    LibraryFilters filters;
    std::optional<QDateTime> lastSyncedAt;
    QString errorMessage;
    FailureKind errorFailureKind = FailureKind::unknown;

    bool operator==(const LibraryState&) const = default;

    [[nodiscard]] int bookCount() const { return int(allBooks.size()); }
    // "All Books" first, then every tag of every book in first-seen order.
    [[nodiscard]] QStringList tags() const;
    [[nodiscard]] QString searchQuery() const { return filters.searchQuery; }
    [[nodiscard]] QString selectedTag() const { return filters.selectedTag; }
    [[nodiscard]] LibrarySort::Option sortOption() const { return filters.sort; }
    [[nodiscard]] QDateTime lastSyncedAtForQml() const {
        return lastSyncedAt.value_or(QDateTime());
    }
    [[nodiscard]] int errorKindValue() const { return int(errorFailureKind); }
};

// The books that pass the search and tag filter, in the chosen order.
[[nodiscard]] QList<BookEntity> filterLibraryBooks(const QList<BookEntity>& books,
                                                   const LibraryFilters& filters);
