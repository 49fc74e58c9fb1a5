#pragma once

// Stand-ins for the profile's collaborators: location lists that can fail or wait, and an edit
// request that can wait for the test.

#include "features/auth/domain/repositories/locations_repository.h"
#include "support/test_gate.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QStringList>

// Lists by name ("countries", "cities:1", "zones:2", "schools"); a name in `failing` fails,
// a name in `gated` waits for `gate` first. Every request is recorded.
class FakeLocationsRepository : public LocationsRepository {
public:
    QHash<QString, QList<LocationEntity>> places;
    QList<SchoolEntity> schools;
    QStringList failing;
    QStringList gated;
    QStringList requests;
    TestGate gate;

    QCoro::Task<ApiResult<QList<LocationEntity>>> getCountries() override {
        return placesOf(QStringLiteral("countries"));
    }
    QCoro::Task<ApiResult<QList<LocationEntity>>> getCities(qint64 countryId) override {
        return placesOf(QStringLiteral("cities:") + QString::number(countryId));
    }
    QCoro::Task<ApiResult<QList<LocationEntity>>> getZones(qint64 cityId) override {
        return placesOf(QStringLiteral("zones:") + QString::number(cityId));
    }
    QCoro::Task<ApiResult<QList<SchoolEntity>>> getSchools(qint64) override {
        co_return ApiResult<QList<SchoolEntity>>::success({});
    }
    QCoro::Task<ApiResult<QList<SchoolEntity>>> getAllSchools() override {
        const QString name = QStringLiteral("schools");
        requests << name;
        if (gated.contains(name)) {
            co_await qCoro(&gate, &TestGate::opened);
        }
        if (failing.contains(name)) {
            co_return ApiResult<QList<SchoolEntity>>::failure(
                Failure(QStringLiteral("offline"), FailureKind::network));
        }
        co_return ApiResult<QList<SchoolEntity>>::success(schools);
    }

private:
    QCoro::Task<ApiResult<QList<LocationEntity>>> placesOf(QString name) {
        requests << name;
        if (gated.contains(name)) {
            co_await qCoro(&gate, &TestGate::opened);
        }
        if (failing.contains(name)) {
            co_return ApiResult<QList<LocationEntity>>::failure(
                Failure(QStringLiteral("offline"), FailureKind::network));
        }
        co_return ApiResult<QList<LocationEntity>>::success(places.value(name));
    }
};

inline LocationEntity place(qint64 id, const QString& en, const QString& ar) {
    return {id, en, {en, ar}};
}
