#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <functional>
#include <memory>

class CurrentSessionService;
class LocalStorageService;

// Sign-out: the server and the stored session, then the signed-in account, then the session
// state that is not kept per user (running downloads, the in-memory book list). Per-user data
// (caches, reading positions) stays on disk for the next sign-in of the same user.
class LogoutUseCase {
public:
    // Pauses every running download; partial files stay for a later resume.
    using PauseDownloads = std::function<QCoro::Task<>()>;
    // Empties the in-memory list of library books.
    using ClearLibrary = std::function<void()>;

    LogoutUseCase(std::shared_ptr<AuthRepository> repository,
                  std::shared_ptr<CurrentSessionService> session,
                  std::shared_ptr<LocalStorageService> localStore, PauseDownloads pauseDownloads,
                  ClearLibrary clearLibrary = {});

    QCoro::Task<> call();

private:
    std::shared_ptr<AuthRepository> m_repository;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<LocalStorageService> m_localStore;
    PauseDownloads m_pauseDownloads;
    ClearLibrary m_clearLibrary;
};
