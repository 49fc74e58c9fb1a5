/*
 * Signs out in a fixed order: the repository's logout, which covers the server and the stored
 * session, then the in-memory account, then the optional download pause and library clear.
 */
#include "features/auth/domain/usecases/logout_usecase.h"

#include "core/services/current_session_service.h"
#include "core/services/storage/local_storage_service.h"

LogoutUseCase::LogoutUseCase(std::shared_ptr<AuthRepository> repository,
                             std::shared_ptr<CurrentSessionService> session,
                             std::shared_ptr<LocalStorageService> localStore,
                             PauseDownloads pauseDownloads, ClearLibrary clearLibrary)
    : m_repository(std::move(repository))
    , m_session(std::move(session))
    , m_localStore(std::move(localStore))
    , m_pauseDownloads(std::move(pauseDownloads))
    , m_clearLibrary(std::move(clearLibrary)) {}

QCoro::Task<> LogoutUseCase::call() {
    // Awaited first, and by the repository's contract the local session is cleared even when the
    // server can't be told.
    auto logout = m_repository->logout();
    co_await std::move(logout);
    m_session->clear();
    // Both hooks are std::function values, and an empty one is skipped.
    if (m_pauseDownloads) {
        auto pause = m_pauseDownloads();
        co_await std::move(pause);
    }
    if (m_clearLibrary) {
        m_clearLibrary();
    }
    // Reading positions are kept per user and stay for the next sign-in.
}
