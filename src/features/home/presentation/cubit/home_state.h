/*
 * Models the home screen's state as one comparable value type, exposed to QML as a gadget. Factory
 * functions build the loading, success and error states, and withBanner swaps the banner of a
 * success. The defaulted operator== compares every field, which lets HomeCubit skip publishing a
 * state equal to the current one.
 */
#pragma once

#include "core/network/failure.h"
#include "features/home/domain/entities/home_overview_entity.h"
#include "features/home/presentation/cubit/home_status.h"

#include <QObject>
#include <QQmlEngine>

// The home screen's one state value; `kind` tells which state it is, and only that state's
// fields are meaningful (overview and banner for Success, the error fields for Error).
struct HomeState {
    Q_GADGET
    QML_VALUE_TYPE(homeState)
    Q_PROPERTY(HomeStatus::Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(HomeStatus::ConnectivityBanner banner MEMBER banner CONSTANT)
    Q_PROPERTY(QString firstName READ firstName CONSTANT)
    Q_PROPERTY(bool hasContinueReading READ hasContinueReading CONSTANT)
    Q_PROPERTY(int bookCount READ bookCount CONSTANT)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage CONSTANT)
    Q_PROPERTY(int errorKind READ errorKindValue CONSTANT)
public:
    HomeStatus::Kind kind = HomeStatus::Kind::Initial;
    HomeOverviewEntity overview;
    HomeStatus::ConnectivityBanner banner = HomeStatus::ConnectivityBanner::None;
    QString errorMessage;
    FailureKind errorFailureKind = FailureKind::unknown;

    bool operator==(const HomeState&) const = default;

    [[nodiscard]] bool isSuccess() const { return kind == HomeStatus::Kind::Success; }
    [[nodiscard]] QString firstName() const { return overview.firstName; }
    [[nodiscard]] bool hasContinueReading() const { return overview.continueReading.has_value(); }
    [[nodiscard]] int bookCount() const { return int(overview.myBooks.size()); }
    // FailureKind is exposed as an int, since QML compares numbers.
    [[nodiscard]] int errorKindValue() const { return int(errorFailureKind); }

    // Fields not named keep their defaults: an empty overview, banner None and no error.
    [[nodiscard]] static HomeState loading() { return {.kind = HomeStatus::Kind::Loading}; }
    [[nodiscard]] static HomeState success(HomeOverviewEntity overview,
                                           HomeStatus::ConnectivityBanner banner) {
        return {
            .kind = HomeStatus::Kind::Success, .overview = std::move(overview), .banner = banner};
    }
    // Copies the failure's message and kind into plain fields so QML can read them as properties.
    [[nodiscard]] static HomeState error(const Failure& failure) {
        return {.kind = HomeStatus::Kind::Error,
                .errorMessage = failure.message(),
                .errorFailureKind = failure.kind()};
    }
    // The same success with another banner.
    [[nodiscard]] HomeState withBanner(HomeStatus::ConnectivityBanner newBanner) const {
        HomeState copy = *this;
        copy.banner = newBanner;
        return copy;
    }
};
