#include "core/services/session/session_state_cleanup.h"

#include "core/services/storage/local_storage_service.h"

QString readerProgressKeyPrefix() {
    return QStringLiteral("reader_progress_");
}

QCoro::Task<> clearNonNamespacedSessionState(std::shared_ptr<LocalStorageService> localStore,
                                             SessionCleanupHooks hooks) {
    if (hooks.pauseAllDownloads) {
        auto pausing = hooks.pauseAllDownloads();
        co_await std::move(pausing);
    }
    if (hooks.clearLibraryBooks) {
        hooks.clearLibraryBooks();
    }
    const QString prefix = readerProgressKeyPrefix();
    auto removing =
        localStore->removeWhere([prefix](const QString& key) { return key.startsWith(prefix); });
    co_await std::move(removing);
}
