/*
 * Loads the four levels of the location cascade (countries, cities, zones, schools) through their
 * use cases and keeps them together in one LocationsState. Each fetch raises its own level's
 * generation counter and the counters of every level below it. It then marks its level loading,
 * resets the lower levels and, after the await, publishes only if its counter still holds the
 * value it set, so the newest choice wins. The public load and clear operations also raise the
 * chain counter, which stops an init chain still walking down. The QML entry points turn QVariant
 * ids into optional ids and run the tasks through fireAndForget.
 */
#include "locations_cubit.h"

#include "core/utils/fire_and_forget.h"
#include "features/auth/domain/usecases/locations_usecases.h"

#include <QPointer>

// Every coroutine below keeps a QPointer to the cubit and checks `gone(self)` after each await:
// the owner may have closed or destroyed it meanwhile, and then nothing is published.
namespace {
// Passed to fireAndForget with every task this cubit starts, together with a label naming the
// list.
const QString logTag = QStringLiteral("AUTH/locations");

// True both for a destroyed cubit, whose QPointer is null, and for one that still exists but was
// closed, for example by its host's destructor.
bool gone(const QPointer<LocationsCubit>& self) {
    return self.isNull() || self->isClosed();
}

// A failure becomes Error with the failure's message and no items, an empty success becomes Empty,
// and anything else becomes Success with the items, so items appear only in success and
// errorMessage only in error.
template <class T> LocationLevelState<T> levelFrom(const ApiResult<QList<T>>& result) {
    if (result.isFailure()) {
        return {LocationsStatus::Error, {}, result.failure().message()};
    }
    if (result.data().isEmpty()) {
        return {LocationsStatus::Empty, {}, {}};
    }
    return {LocationsStatus::Success, result.data(), {}};
}

// Accepts any QVariant that converts to a 64-bit integer: 5 gives 5, while an invalid or null
// variant (QML undefined or null) or one that does not convert gives nullopt, which the choose
// methods treat as clearing the level.
std::optional<qint64> idFrom(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}
} // namespace

LocationsCubit::LocationsCubit(std::shared_ptr<GetCountriesUseCase> getCountries,
                               std::shared_ptr<GetCitiesUseCase> getCities,
                               std::shared_ptr<GetZonesUseCase> getZones,
                               std::shared_ptr<GetSchoolsUseCase> getSchools, QObject* parent)
    : QObject(parent)
    , m_getCountries(std::move(getCountries))
    , m_getCities(std::move(getCities))
    , m_getZones(std::move(getZones))
    , m_getSchools(std::move(getSchools)) {}

// From here on emitState publishes nothing, even before the QObject base clears the QPointers held
// by loads still in flight.
LocationsCubit::~LocationsCubit() {
    m_closed = true;
}

// Equal states are dropped, so a repeated clear or a reload that returns the same list causes no
// stateChanged.
void LocationsCubit::emitState(LocationsState state) {
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// Countries have no parent level, so only their own counter moves and no lower level is reset. The
// use case is copied into a local so the coroutine frame keeps it alive across the await even if
// the cubit goes away.
QCoro::Task<> LocationsCubit::fetchCountries() {
    QPointer<LocationsCubit> self(this);
    const quint64 generation = ++m_countriesGeneration;
    auto useCase = m_getCountries;
    emitState(m_state.copyWith(LocationLevelState<LocationEntity>::loading()));
    auto request = useCase->call();
    const auto result = co_await std::move(request);
    // Example: two calls set the counter to 1 and then 2; when the first answer arrives the
    // counter reads 2, so that answer is discarded and only the second is shown.
    if (gone(self) || self->m_countriesGeneration != generation) {
        co_return;
    }
    self->emitState(self->m_state.copyWith(levelFrom(result)));
}

// Choosing a country invalidates everything below it: the zone and school counters are raised so
// their answers still in flight are dropped, cities go to Loading, and zones and schools go back
// to Initial.
QCoro::Task<> LocationsCubit::fetchCities(qint64 countryId) {
    QPointer<LocationsCubit> self(this);
    const quint64 generation = ++m_citiesGeneration;
    ++m_zonesGeneration;
    ++m_schoolsGeneration;
    auto useCase = m_getCities;
    emitState(m_state.copyWith(std::nullopt, LocationLevelState<LocationEntity>::loading(),
                               LocationLevelState<LocationEntity>{},
                               LocationLevelState<SchoolEntity>{}));
    auto request = useCase->call(countryId);
    const auto result = co_await std::move(request);
    if (gone(self) || self->m_citiesGeneration != generation) {
        co_return;
    }
    // Only the cities level is replaced; zones and schools keep whatever they hold when the answer
    // arrives.
    self->emitState(self->m_state.copyWith(std::nullopt, levelFrom(result)));
}

// A new city invalidates the schools below it, both their answer in flight and their list, which
// goes back to Initial.
QCoro::Task<> LocationsCubit::fetchZones(qint64 cityId) {
    QPointer<LocationsCubit> self(this);
    const quint64 generation = ++m_zonesGeneration;
    ++m_schoolsGeneration;
    auto useCase = m_getZones;
    emitState(m_state.copyWith(std::nullopt, std::nullopt,
                               LocationLevelState<LocationEntity>::loading(),
                               LocationLevelState<SchoolEntity>{}));
    auto request = useCase->call(cityId);
    const auto result = co_await std::move(request);
    if (gone(self) || self->m_zonesGeneration != generation) {
        co_return;
    }
    self->emitState(self->m_state.copyWith(std::nullopt, std::nullopt, levelFrom(result)));
}

// Schools are the last level, so only their own counter moves.
QCoro::Task<> LocationsCubit::fetchSchools(qint64 zoneId) {
    QPointer<LocationsCubit> self(this);
    const quint64 generation = ++m_schoolsGeneration;
    auto useCase = m_getSchools;
    emitState(m_state.copyWith(std::nullopt, std::nullopt, std::nullopt,
                               LocationLevelState<SchoolEntity>::loading()));
    auto request = useCase->call(zoneId);
    const auto result = co_await std::move(request);
    if (gone(self) || self->m_schoolsGeneration != generation) {
        co_return;
    }
    self->emitState(
        self->m_state.copyWith(std::nullopt, std::nullopt, std::nullopt, levelFrom(result)));
}

// The chain calls the fetch methods directly, not the load methods, so its own steps do not raise
// m_chainGeneration and stop themselves. A level is loaded only if its id was given. Example:
// init(1, 10, 100) loads countries, then the cities of 1. If the user chooses country 2 before the
// zones of 10 are requested, the chain counter no longer matches and init returns.
QCoro::Task<> LocationsCubit::init(std::optional<qint64> countryId, std::optional<qint64> cityId,
                                   std::optional<qint64> zoneId) {
    QPointer<LocationsCubit> self(this);
    const quint64 chain = ++m_chainGeneration;
    const auto overtaken = [&self, chain] {
        return gone(self) || self->m_chainGeneration != chain;
    };
    auto countries = fetchCountries();
    co_await std::move(countries);
    if (countryId) {
        // Also catches the cubit being destroyed or closed during the previous await, because self
        // is used right after this check.
        if (overtaken()) {
            co_return;
        }
        auto cities = self->fetchCities(*countryId);
        co_await std::move(cities);
    }
    if (cityId) {
        if (overtaken()) {
            co_return;
        }
        auto zones = self->fetchZones(*cityId);
        co_await std::move(zones);
    }
    if (zoneId) {
        if (overtaken()) {
            co_return;
        }
        auto schools = self->fetchSchools(*zoneId);
        co_await std::move(schools);
    }
}

// Unlike the other loads, this leaves m_chainGeneration alone, so reloading countries does not
// stop an init chain that is running.
QCoro::Task<> LocationsCubit::loadCountries() {
    return fetchCountries();
}

// The chain counter is raised before fetching, so an init chain that has still to reach this level
// or a lower one stops; the fetch then resets the lower levels.
QCoro::Task<> LocationsCubit::loadCities(qint64 countryId) {
    ++m_chainGeneration;
    return fetchCities(countryId);
}

QCoro::Task<> LocationsCubit::loadZones(qint64 cityId) {
    ++m_chainGeneration;
    return fetchZones(cityId);
}

QCoro::Task<> LocationsCubit::loadSchools(qint64 zoneId) {
    ++m_chainGeneration;
    return fetchSchools(zoneId);
}

// Every counter from cities down is raised, so answers already on their way for those levels are
// dropped, and the levels go back to Initial with no items.
void LocationsCubit::clearCities() {
    ++m_chainGeneration;
    ++m_citiesGeneration;
    ++m_zonesGeneration;
    ++m_schoolsGeneration;
    emitState(m_state.copyWith(std::nullopt, LocationLevelState<LocationEntity>{},
                               LocationLevelState<LocationEntity>{},
                               LocationLevelState<SchoolEntity>{}));
}

// Zones and schools only; countries and cities stay as they are.
void LocationsCubit::clearZones() {
    ++m_chainGeneration;
    ++m_zonesGeneration;
    ++m_schoolsGeneration;
    emitState(m_state.copyWith(std::nullopt, std::nullopt, LocationLevelState<LocationEntity>{},
                               LocationLevelState<SchoolEntity>{}));
}

// Schools only; the three upper levels are kept.
void LocationsCubit::clearSchools() {
    ++m_chainGeneration;
    ++m_schoolsGeneration;
    emitState(m_state.copyWith(std::nullopt, std::nullopt, std::nullopt,
                               LocationLevelState<SchoolEntity>{}));
}

// Ids that are null, undefined or not numeric become nullopt, and init skips that level. Each
// later level is checked on its own, so a deeper id that was given is still loaded.
void LocationsCubit::start(const QVariant& countryId, const QVariant& cityId,
                           const QVariant& zoneId) {
    fireAndForget(init(idFrom(countryId), idFrom(cityId), idFrom(zoneId)), logTag,
                  QStringLiteral("location lists"));
}

void LocationsCubit::reloadCountries() {
    fireAndForget(loadCountries(), logTag, QStringLiteral("country list"));
}

// A numeric id loads that country's cities and resets zones and schools; anything else clears
// cities and every level below.
void LocationsCubit::chooseCountry(const QVariant& countryId) {
    if (const auto id = idFrom(countryId)) {
        fireAndForget(loadCities(*id), logTag, QStringLiteral("city list"));
    } else {
        clearCities();
    }
}

// A numeric id loads that city's zones and resets schools; anything else clears zones and schools.
void LocationsCubit::chooseCity(const QVariant& cityId) {
    if (const auto id = idFrom(cityId)) {
        fireAndForget(loadZones(*id), logTag, QStringLiteral("zone list"));
    } else {
        clearZones();
    }
}

// A numeric id loads that zone's schools; anything else clears schools.
void LocationsCubit::chooseZone(const QVariant& zoneId) {
    if (const auto id = idFrom(zoneId)) {
        fireAndForget(loadSchools(*id), logTag, QStringLiteral("school list"));
    } else {
        clearSchools();
    }
}
