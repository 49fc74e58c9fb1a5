#pragma once

#include "core/entities/book_download_update.h"
#include "core/network/http_client.h"
#include "core/services/downloads/book_archive_extractor.h"
#include "core/services/downloads/book_install_store.h"
#include "core/services/downloads/book_package_transfer.h"
#include "core/services/downloads/resilient_asset_fetcher.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class LocalStorageService;

// Downloads, unpacks and installs book packages, one job per (user, book), any number at once.
// The service keeps the job table and publishes; the package transfer (BookPackageTransfer) and
// the installed books (BookInstallStore) are their own classes.
// Every change is published as a BookDownloadUpdate through updated(), delivered on the next
// pass of the event loop, so a listener may start the same book again from inside its handler.
// All state lives on the thread that owns the service; hashing, unpacking and large deletes run
// on the thread pool and are awaited.
class BookAssetDownloadService : public QObject {
    Q_OBJECT
public:
    static constexpr int maxResumptions = 20;
    static constexpr std::chrono::milliseconds resumeDelay{2000};

    struct Options {
        // Clock of the back-off, resume and delete-retry waits (null: the system clock). The
        // stall limit is the HTTP client's receive time-out on the client's own clock.
        std::shared_ptr<TimerFactory> timers;
        ExtractionLimits extractionLimits;
        // Test hook: the file the package bytes are written to, given the partial package
        // path (e.g. "/dev/full" to simulate a full disk).
        std::function<QString(const QString&)> packageWritePath;
    };

    struct ResumeItem {
        QString bookId;
        std::optional<QString> bookVersion;
        QString downloadUrl;
    };

    BookAssetDownloadService(std::shared_ptr<HttpClient> bookDownloadHttp,
                             std::shared_ptr<LocalStorageService> storage);
    BookAssetDownloadService(std::shared_ptr<HttpClient> bookDownloadHttp,
                             std::shared_ptr<LocalStorageService> storage, Options options);
    // Closing the program is not a cancel: every job stops where it is and keeps its partial
    // package and record, so the next start resumes from the bytes on disk.
    ~BookAssetDownloadService() override;

    // Starts a job unless one is running for the pair; returns at once.
    void start(const QString& bookId, const std::optional<QString>& bookVersion,
               const QString& downloadUrl, const QString& userId);
    // Ends the job without a further update and discards the partial download.
    QCoro::Task<> cancel(QString userId, QString bookId);
    // Every running job is paused; its bytes stay on disk for a later start.
    void pauseAll();
    [[nodiscard]] bool isDownloading(const QString& userId, const QString& bookId) const;
    // The last update of every running or paused job of the user, oldest job first.
    [[nodiscard]] QList<BookDownloadUpdate> activeDownloadsFor(const QString& userId) const;

    // Installed books. Malformed ids never reach the disk: queries answer "not installed" and
    // removeDownload throws std::invalid_argument.
    QCoro::Task<bool> isDownloaded(QString userId, QString bookId);
    // The downloaded ones among `bookIds`, each with its manifest, with one trip to the disk.
    QCoro::Task<QHash<QString, BookDownloadManifest>> downloadedAmong(QString userId,
                                                                      QStringList bookIds);
    QCoro::Task<QString> localIndexPath(QString userId, QString bookId);
    QCoro::Task<std::optional<QDateTime>> downloadedAt(QString userId, QString bookId);
    QCoro::Task<std::optional<qint64>> downloadedSize(QString userId, QString bookId);
    QCoro::Task<std::optional<QString>> downloadedBookVersion(QString userId, QString bookId);
    QCoro::Task<> removeDownload(QString userId, QString bookId);
    // Restarts interrupted downloads (partial file and record on disk, no running job, not
    // installed); a job paused by sign-out counts as interrupted.
    QCoro::Task<> resumeInterrupted(QString userId, QList<ResumeItem> items);

    [[nodiscard]] const BookInstallStore& installStore() const { return m_store; }

Q_SIGNALS:
    void updated(const BookDownloadUpdate& update);

private:
    struct Publish;

    // What a pipeline checks after every await: the service still exists and is not closing.
    // While the destructor runs, a woken pipeline must not touch the job table or the disk.
    class Alive {
    public:
        explicit Alive(BookAssetDownloadService* service)
            : m_service(service) {}
        explicit operator bool() const { return m_service && !m_service->m_closing; }

    private:
        QPointer<BookAssetDownloadService> m_service;
    };

    QCoro::Task<> run(std::shared_ptr<DownloadJob> job, QString url);
    [[nodiscard]] BookPackageTransfer::Hooks transferHooks();

    void publish(DownloadJob& job, BookDownloadPhase phase, double progress, const Publish& extra);
    void publishDetached(const BookDownloadUpdate& update);
    void emitTransferProgress(DownloadJob& job, qint64 received, std::optional<qint64> total);
    void failJob(const std::shared_ptr<DownloadJob>& job, const QString& message,
                 bool contentUnavailable = false);
    void finishCompleted(const std::shared_ptr<DownloadJob>& job);
    void removeJob(const std::shared_ptr<DownloadJob>& job);
    [[nodiscard]] bool isCurrent(const DownloadJob& job) const;
    [[nodiscard]] std::shared_ptr<DownloadJob> findJob(const QString& key) const;
    void discardPartial(const QString& userId, const QString& bookId);
    // Discards unless another job has taken the pair over meanwhile.
    void discardIfIdle(const DownloadJob& job);
    // True when nobody has cancelled or replaced the job: only then may it write its manifest
    // or remove the pair's partial download.
    [[nodiscard]] bool ownsPair(const DownloadJob& job) const;

    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<LocalStorageService> m_storage;
    Options m_options;
    std::shared_ptr<TimerFactory> m_timers;
    ResilientAssetFetcher m_fetcher;
    BookInstallStore m_store;
    BookPackageTransfer m_transfer;
    // Insertion order is the order activeDownloadsFor reports.
    QList<std::shared_ptr<DownloadJob>> m_jobs;
    bool m_closing = false;
};
