#pragma once

#include "core/entities/book_entity.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class ApiConsumer;

// The library's two requests. Both throw a Failure on any error, including "status": false.
class LibraryRemoteDatasource {
public:
    static constexpr auto myBooksPath = "/api/my-books";
    static constexpr auto redeemPath = "/api/book-codes/redeem";

    explicit LibraryRemoteDatasource(std::shared_ptr<ApiConsumer> api);
    virtual ~LibraryRemoteDatasource() = default;

    virtual QCoro::Task<QList<BookEntity>> getMyBooks();
    // The unlocked book when the answer names one.
    virtual QCoro::Task<std::optional<BookEntity>> redeemCode(QString code);

private:
    std::shared_ptr<ApiConsumer> m_api;
};
