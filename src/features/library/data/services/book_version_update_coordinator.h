#pragma once

#include "core/entities/book_entity.h"
#include "core/entities/book_version_update_event.h"
#include "core/services/book_version_events.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

class BookAssetDownloadService;

// Replaces an installed book whose content version changed on the server with a fresh download
// of the new version, or tells the user once per version and run that it cannot be fetched.
// Events go out on `event`, with nothing replayed to late listeners.
class BookVersionUpdateCoordinator : public BookVersionEvents {
    Q_OBJECT
public:
    explicit BookVersionUpdateCoordinator(std::shared_ptr<BookAssetDownloadService> downloads);

    QCoro::Task<> upgrade(BookEntity book, QString version, QString userId);

private:
    std::shared_ptr<BookAssetDownloadService> m_downloads;
    // user id + "_" + book id, while the old copy is being removed and the new one started.
    QSet<QString> m_inProgress;
    // user id + "_" + book id + ":" + version, once its unavailable notice was given.
    QSet<QString> m_notified;
};
