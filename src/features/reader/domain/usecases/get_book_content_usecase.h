#pragma once

#include "features/reader/domain/repositories/reader_repository.h"

#include <memory>

class ConnectivityService;

// Decides what the reader shows for a book: the installed copy whenever there is one, else the
// remote content while online. Nothing when the library does not hold the book; throws
// BookNotDownloadedException or BookContentUnavailableException when nothing can be shown.
class GetBookContentUseCase {
public:
    GetBookContentUseCase(std::shared_ptr<ReaderRepository> repository,
                          std::shared_ptr<ConnectivityService> connectivity);
    virtual ~GetBookContentUseCase() = default;

    virtual QCoro::Task<std::optional<ReaderBookContent>> call(QString bookId);

private:
    std::shared_ptr<ReaderRepository> m_repository;
    std::shared_ptr<ConnectivityService> m_connectivity;
};
