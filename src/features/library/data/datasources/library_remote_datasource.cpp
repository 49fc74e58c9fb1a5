/*
 * Sends the library's two requests through ApiConsumer, strips the server's envelope with
 * ApiEnvelope::unwrap and turns the data into book entities with BookModel. Subclasses can
 * override either request, as both are virtual.
 */
#include "features/library/data/datasources/library_remote_datasource.h"

#include "core/network/api_consumer.h"
#include "core/network/api_envelope.h"
#include "features/library/data/models/book_model.h"

LibraryRemoteDatasource::LibraryRemoteDatasource(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<QList<BookEntity>> LibraryRemoteDatasource::getMyBooks() {
    auto request = m_api->get(QString::fromLatin1(myBooksPath));
    Json answer = co_await std::move(request);
    // listFromJson drops entries that are not objects, have no id or are inactive.
    co_return BookModel::listFromJson(ApiEnvelope::unwrap(std::move(answer)));
}

QCoro::Task<std::optional<BookEntity>> LibraryRemoteDatasource::redeemCode(QString code) {
    Json body = Json::object();
    body["code"] = JsonText::toStd(code);
    auto request = m_api->post(QString::fromLatin1(redeemPath), std::move(body));
    const Json answer = co_await std::move(request);
    const Json data = ApiEnvelope::unwrap(answer);
    // The redeemed book may come back as a list or as a single record: the first listed book wins,
    // otherwise singleFromJson, which gives nullopt when it finds no id.
    const QList<BookEntity> books = BookModel::listFromJson(data);
    if (!books.isEmpty()) {
        co_return books.first();
    }
    co_return BookModel::singleFromJson(data);
}
