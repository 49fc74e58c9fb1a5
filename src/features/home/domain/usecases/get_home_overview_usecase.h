/*
 * Two thin use cases that both forward to one shared HomeRepository. GetHomeOverviewUseCase runs
 * the full load through getOverview, and RebuildHomeOverviewUseCase runs getOverviewFromLibrary,
 * which never contacts the server.
 */
#pragma once

#include "features/home/domain/repositories/home_repository.h"

#include <memory>

class GetHomeOverviewUseCase {
public:
    explicit GetHomeOverviewUseCase(std::shared_ptr<HomeRepository> repository)
        : m_repository(std::move(repository)) {}
    // Hands back the repository's task unchanged, so the caller is the one that awaits it.
    QCoro::Task<ApiResult<HomeOverviewEntity>> call() { return m_repository->getOverview(); }

private:
    std::shared_ptr<HomeRepository> m_repository;
};

// The overview again from the shared book list, with no server call.
class RebuildHomeOverviewUseCase {
public:
    explicit RebuildHomeOverviewUseCase(std::shared_ptr<HomeRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<ApiResult<HomeOverviewEntity>> call() {
        return m_repository->getOverviewFromLibrary();
    }

private:
    std::shared_ptr<HomeRepository> m_repository;
};
