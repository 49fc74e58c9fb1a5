#pragma once

#include "core/entities/book_entity.h"

#include <QList>
#include <QString>

#include <optional>

// What the home screen shows of the signed-in user's library.
struct HomeOverviewEntity {
    // First word of the account's full name; empty when the name is blank.
    QString firstName;
    // The book to offer for continued reading.
    std::optional<BookEntity> continueReading;
    // The whole library, in the library's order.
    QList<BookEntity> myBooks;
    // Installed books, newest installation first, at most `maxRecent`.
    QList<BookEntity> recentlyDownloaded;

    static constexpr int maxRecent = 5;

    bool operator==(const HomeOverviewEntity&) const = default;

    [[nodiscard]] HomeOverviewEntity copyWith(QList<BookEntity> books) const {
        HomeOverviewEntity copy = *this;
        copy.myBooks = std::move(books);
        return copy;
    }
};
