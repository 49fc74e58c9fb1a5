#pragma once

#include <QCoro/QCoroTask>

// The sign-in kept on the device, as the session's lifetime services see it. The account
// feature's local data source is the one implementation.
class StoredSessionStore {
public:
    virtual ~StoredSessionStore() = default;

    // A token is held.
    [[nodiscard]] virtual bool hasSession() const = 0;
    // The remembered session ran out while the application was away.
    [[nodiscard]] virtual bool isPersistedSessionStale() const = 0;
    // Forgets the stored session.
    virtual QCoro::Task<> clear() = 0;
};
