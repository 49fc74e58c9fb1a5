#pragma once

#include "core/network/http_types.h"
#include "core/services/downloads/book_install_store.h"
#include "core/services/downloads/download_job.h"
#include "core/services/downloads/resilient_asset_fetcher.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One attempt at bringing a book package to disk: resumes from the partial file with a range
// request (If-Range on the saved validators), appends only where the bytes belong, keeps the
// running hash of the kept bytes, records the partial state, and reports progress. Whether the
// result is a ZIP is checked afterwards (checkLooksLikeZip). Runs on the download service's
// thread; the service keeps the job table and publishes what the transfer reports.
class BookPackageTransfer {
public:
    struct Result {
        HttpResponseHead head;
        std::optional<qint64> expected;
        // The server answered 416 to a resume: the partial file is already whole.
        bool rangeNotSatisfiable = false;
    };

    struct Hooks {
        // False once the service is going away: nothing may be touched after an await then.
        std::function<bool()> alive;
        // Bytes on disk and the expected total, as they grow.
        std::function<void(DownloadJob& job, qint64 received, std::optional<qint64> total)>
            progress;
        // Discards the pair's partial download (a range that does not fit it).
        std::function<void(const QString& userId, const QString& bookId)> discardPartial;
    };

    // packageWritePath: test hook giving the file the bytes are written to (null: the partial
    // package itself).
    BookPackageTransfer(ResilientAssetFetcher& fetcher, BookInstallStore& store,
                        std::function<QString(const QString&)> packageWritePath);

    QCoro::Task<Result> run(std::shared_ptr<DownloadJob> job, QString url, Hooks hooks);

    // Throws BookAssetDownloadException unless the file starts as a ZIP does; a web page (an
    // HTML type or text starting with "<") gets its own message.
    static void checkLooksLikeZip(const QString& path, const HttpResponseHead& head);

private:
    ResilientAssetFetcher& m_fetcher;
    BookInstallStore& m_store;
    std::function<QString(const QString&)> m_packageWritePath;
};
