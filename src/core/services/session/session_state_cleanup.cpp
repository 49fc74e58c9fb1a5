#include "core/services/session/session_state_cleanup.h"

#include "core/services/storage/local_storage_service.h"

QCoro::Task<> clearNonNamespacedSessionState(std::shared_ptr<LocalStorageService> localStore,
                                             SessionCleanupHooks hooks) {
    // Nothing of the key-value store goes: what it holds of a user is kept under the user's id
    // (reading positions included) for the next sign-in.
    Q_UNUSED(localStore)
    if (hooks.pauseAllDownloads) {
        auto pausing = hooks.pauseAllDownloads();
        co_await std::move(pausing);
    }
    if (hooks.clearLibraryBooks) {
        hooks.clearLibraryBooks();
    }
}
