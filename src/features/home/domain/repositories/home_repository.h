#pragma once

#include "core/network/api_result.h"
#include "features/home/domain/entities/home_overview_entity.h"

#include <QCoro/QCoroTask>

// Builds the home overview from the library and the installed books.
class HomeRepository {
public:
    virtual ~HomeRepository() = default;

    // Loads the library (server, with the cached copy when it cannot be reached) first.
    virtual QCoro::Task<ApiResult<HomeOverviewEntity>> getOverview() = 0;
    // From the shared book list as it stands now, without asking the server: what the reader
    // and finished downloads changed since the last load.
    virtual QCoro::Task<ApiResult<HomeOverviewEntity>> getOverviewFromLibrary() = 0;
};
