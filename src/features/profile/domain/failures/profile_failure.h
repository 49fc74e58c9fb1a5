#pragma once

#include "core/network/failure.h"

// Why there is no profile to show.
enum class ProfileUnavailableReason {
    unauthenticated, // nobody is signed in
    missingData,     // a session exists but its account is not available
};

class ProfileFailure : public FailureSubtype<ProfileFailure> {
public:
    ProfileFailure(QString message, ProfileUnavailableReason reason)
        : FailureSubtype(std::move(message), FailureKind::unknown)
        , m_reason(reason) {}
    [[nodiscard]] ProfileUnavailableReason reason() const { return m_reason; }

private:
    ProfileUnavailableReason m_reason;
};
