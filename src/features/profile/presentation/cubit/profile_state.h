/*
 * The profile screen's state value is one struct whose kind selects which fields matter. It is
 * built through named factories and updated one place field at a time with `withField`. As a
 * gadget, it exposes kind, error message and error kind to QML as constant properties. Its
 * equality decides whether `ProfileCubit` publishes a change.
 */
#pragma once

#include "core/network/failure.h"
#include "features/profile/domain/entities/profile_entity.h"
#include "features/profile/domain/entities/profile_location.h"
#include "features/profile/presentation/cubit/profile_status.h"

#include <QObject>
#include <QQmlEngine>

// The profile screen's one state value; `kind` tells which state it is, and only that state's
// fields are meaningful (profile and location for Success, message and failure kind for Error).
struct ProfileState {
    Q_GADGET
    QML_VALUE_TYPE(profileState)
    Q_PROPERTY(ProfileStatus::Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage CONSTANT)
    Q_PROPERTY(int errorKind READ errorKindValue CONSTANT)
public:
    ProfileStatus::Kind kind = ProfileStatus::Kind::Loading;
    ProfileEntity profile;
    ProfileLocation location;
    QString errorMessage;
    // Kept as the enum for C++, and exposed to QML as an int through `errorKindValue`.
    FailureKind errorFailureKind = FailureKind::unknown;

    // Two errors are the same state when their messages are.
    bool operator==(const ProfileState& other) const {
        if (kind != other.kind) {
            return false;
        }
        // The failure kind is not compared, so two errors with the same message and different
        // kinds count as equal and are not republished.
        if (kind == ProfileStatus::Kind::Error) {
            return errorMessage == other.errorMessage;
        }
        // For Loading, Unauthenticated and MissingData, the factories leave profile and location
        // at their defaults, so two such states of one kind compare equal.
        return profile == other.profile && location == other.location;
    }

    [[nodiscard]] bool isSuccess() const { return kind == ProfileStatus::Kind::Success; }
    [[nodiscard]] int errorKindValue() const { return int(errorFailureKind); }

    // The default-constructed value is the Loading state, which is also the initial state of a new
    // cubit.
    [[nodiscard]] static ProfileState loading() { return {}; }
    [[nodiscard]] static ProfileState unauthenticated() {
        return {.kind = ProfileStatus::Kind::Unauthenticated};
    }
    [[nodiscard]] static ProfileState missingData() {
        return {.kind = ProfileStatus::Kind::MissingData};
    }
    [[nodiscard]] static ProfileState success(ProfileEntity profile, ProfileLocation location) {
        return {.kind = ProfileStatus::Kind::Success,
                .profile = std::move(profile),
                .location = std::move(location)};
    }
    [[nodiscard]] static ProfileState error(QString message, FailureKind failureKind) {
        return {.kind = ProfileStatus::Kind::Error,
                .errorMessage = std::move(message),
                .errorFailureKind = failureKind};
    }
    // Returns a changed copy and leaves this state as it is; only the one location field differs.
    [[nodiscard]] ProfileState withField(ProfileLocationField field,
                                         ProfileFieldValue value) const {
        ProfileState copy = *this;
        copy.location = location.withField(field, std::move(value));
        return copy;
    }
};
