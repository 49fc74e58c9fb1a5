#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class LocalStorageService;

// The parts of the clean-up that belong to services other than the stores. An empty function
// does nothing, so the clean-up works before those services exist.
struct SessionCleanupHooks {
    // Pauses every running download; partial files stay for a later resume.
    std::function<QCoro::Task<>()> pauseAllDownloads;
    // Empties the in-memory list of library books.
    std::function<void()> clearLibraryBooks;
};

// What sign-out and expiry both drop: running downloads and the in-memory book list. Data kept
// under the user's id (library cache, installed books, partial downloads, reading positions,
// avatar) stays for the next sign-in of that user. Running it twice finds nothing left the
// second time.
QCoro::Task<> clearNonNamespacedSessionState(std::shared_ptr<LocalStorageService> localStore,
                                             SessionCleanupHooks hooks = {});
