#pragma once

#include "features/reader/domain/entities/reader_book_content.h"

#include <QCoro/QCoroTask>

#include <optional>

class ReaderRepository {
public:
    virtual ~ReaderRepository() = default;

    // The library's record with its download status as found on disk now.
    virtual QCoro::Task<std::optional<BookEntity>> getBook(QString bookId) = 0;
    virtual QCoro::Task<std::optional<int>> getLastPage(QString bookId) = 0;
    // The installed index page, or nothing when it cannot be resolved.
    virtual QCoro::Task<std::optional<QString>> getLocalContentPath(QString bookId) = 0;
    // The installed book's folder, which its pages may read from, or nothing when unknown.
    virtual QCoro::Task<std::optional<QString>> getLocalContentFolder(QString bookId) {
        Q_UNUSED(bookId)
        co_return std::nullopt;
    }
    virtual QCoro::Task<int> getTotalPages() = 0;
    virtual QCoro::Task<QList<ReaderTocEntry>> getTableOfContents() = 0;
    virtual QCoro::Task<> saveProgress(QString bookId, int page, int total) = 0;
};
