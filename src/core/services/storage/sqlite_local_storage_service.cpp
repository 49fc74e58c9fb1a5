/*
 * Key-value store whose reads come from an in-memory hash and whose writes go to an SQLite file on
 * a dedicated writer thread. create makes the folder and starts the thread with a context object
 * living on it. It then opens and loads the table there, and either builds the service from the
 * loaded rows or falls back to a non-persistent in-memory store. setString and remove update the
 * hash at once, then queue the SQL onto the thread through runOnWriter. The destructor queues
 * close behind any pending writes, waits for it, and then stops the thread.
 */
#include "core/services/storage/sqlite_local_storage_service.h"

#include "core/utils/log_categories.h"

#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <optional>

// Owns the SQLite connection; every member runs on the writer thread only.
class SqliteStoreWorker {
public:
    // values means something only when ok is true; otherwise error holds the driver's text.
    struct LoadResult {
        bool ok = false;
        QHash<QString, QString> values;
        QString error;
    };

    SqliteStoreWorker(QString path, QString connectionName)
        : m_path(std::move(path))
        , m_connectionName(std::move(connectionName)) {}

    LoadResult open() {
        LoadResult result;
        {
            // The block scope releases this handle before close() calls removeDatabase, which Qt
            // expects to find with no open handles.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
            db.setDatabaseName(m_path);
            // SQLite waits up to 5000 ms for a lock held elsewhere before a statement fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            // This is set before opening, so close() removes the connection even when the open
            // fails.
            m_added = true;
            result = openAndLoad(db);
        }
        // A failed open tears down right away, releasing the connection name and any prepared
        // statements.
        if (!result.ok) {
            close();
        }
        return result;
    }

    bool put(const QString& key, const QString& value) {
        if (!m_put) {
            return false;
        }
        m_put->bindValue(0, key);
        m_put->bindValue(1, value);
        return execute(*m_put);
    }

    bool erase(const QString& key) {
        if (!m_erase) {
            return false;
        }
        m_erase->bindValue(0, key);
        return execute(*m_erase);
    }

    void close() {
        m_put.reset();
        m_erase.reset();
        if (!m_added) {
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_added = false;
    }

private:
    LoadResult openAndLoad(QSqlDatabase& db) {
        LoadResult result;
        if (!db.open()) {
            result.error = db.lastError().text();
            return result;
        }
        // A file that is not a database fails on the first statement, before anything is
        // written to it, so the user's file is never altered by a failed open.
        QSqlQuery query(db);
        for (const char* statement :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT)"}) {
            if (!query.exec(QString::fromLatin1(statement))) {
                result.error = query.lastError().text();
                return result;
            }
        }
        if (!query.exec(QStringLiteral("SELECT key, value FROM kv"))) {
            result.error = query.lastError().text();
            return result;
        }
        while (query.next()) {
            result.values.insert(query.value(0).toString(), query.value(1).toString());
        }
        // An error while stepping through the rows fails the load instead of returning only part
        // of the data.
        if (query.lastError().isValid()) {
            result.error = query.lastError().text();
            return result;
        }
        // Releases the SELECT before the write statements are prepared on the same connection.
        query.finish();

        // Both statements are prepared once and reused for every write; bind positions 0 and 1
        // follow the order of the ? placeholders.
        m_put.emplace(db);
        m_erase.emplace(db);
        if (!m_put->prepare(QStringLiteral("INSERT OR REPLACE INTO kv(key, value) VALUES(?, ?)")) ||
            !m_erase->prepare(QStringLiteral("DELETE FROM kv WHERE key = ?"))) {
            // Reports the put statement's error if it has one, otherwise the erase statement's.
            result.error = m_put->lastError().isValid() ? m_put->lastError().text()
                                                        : m_erase->lastError().text();
            return result;
        }
        result.ok = true;
        return result;
    }

    bool execute(QSqlQuery& query) {
        const bool ok = query.exec();
        if (!ok) {
            qCWarning(lcStorage).noquote() << "write failed:" << query.lastError().text();
        }
        // finish resets the statement so the next bindValue and exec can reuse it.
        query.finish();
        return ok;
    }

    QString m_path;
    QString m_connectionName;
    bool m_added = false;
    std::optional<QSqlQuery> m_put;
    std::optional<QSqlQuery> m_erase;
};

namespace {

// Fulfils its future exactly once: with the job's result, or with a default value when the job
// is dropped without running, so that an awaiting coroutine never waits on a cancelled future.
template <class R> class Completion {
public:
    Completion() { m_promise.start(); }
    // A job dropped unrun is answered with R{}: false for a write, or a LoadResult with ok false
    // for the load. Either way it reads as a failure rather than a hang.
    ~Completion() {
        if (!m_done) {
            finish(R{});
        }
    }
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    [[nodiscard]] QFuture<R> future() { return m_promise.future(); }
    void finish(R value) {
        m_promise.addResult(std::move(value));
        m_promise.finish();
        m_done = true;
    }

private:
    QPromise<R> m_promise;
    bool m_done = false;
};

// Queues fn on the writer thread. Jobs queued on one object run in the order they were queued.
template <class R, class Fn> QFuture<R> runOnWriter(QObject* context, Fn fn) {
    // The lambda owns the completion. If the queued call is destroyed without running, the
    // completion's destructor still fulfils the future.
    auto completion = std::make_shared<Completion<R>>();
    QFuture<R> future = completion->future();
    QMetaObject::invokeMethod(
        context, [completion, fn = std::move(fn)]() mutable { completion->finish(fn()); },
        Qt::QueuedConnection);
    return future;
}

QString nextConnectionName() {
    // Qt connection names are global to the process, so each store gets its own; the atomic keeps
    // concurrent calls distinct.
    static std::atomic<int> counter{0};
    return QStringLiteral("tallowmere-local-store-%1").arg(counter.fetch_add(1));
}

std::shared_ptr<LocalStorageService> inMemoryFallback(const QString& path, const QString& reason) {
    qCWarning(lcStorage).noquote()
        << "cannot open" << path << "-" << reason << "- values are kept in memory for this run";
    // Passes persistent as false so that isPersistent() reports the fallback.
    return std::make_shared<InMemoryLocalStorageService>(QHash<QString, QString>{}, false);
}

} // namespace

QCoro::Task<std::shared_ptr<LocalStorageService>>
SqliteLocalStorageService::create(QString directory) {
    const QString path = QDir(directory).filePath(fileName);
    // The path is built first so the warning can name it even when the folder is unusable. mkpath
    // also succeeds when the folder already exists.
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        co_return inMemoryFallback(path, QStringLiteral("the folder cannot be created"));
    }

    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("LocalStorageWriter"));
    auto* context = new QObject;
    context->moveToThread(thread.get());
    // The context lives on the writer thread and is deleted once that thread finishes.
    QObject::connect(thread.get(), &QThread::finished, context, &QObject::deleteLater);
    auto worker = std::make_shared<SqliteStoreWorker>(path, nextConnectionName());
    thread->start();

    QFuture<SqliteStoreWorker::LoadResult> loading =
        runOnWriter<SqliteStoreWorker::LoadResult>(context, [worker] { return worker->open(); });
    // The calling coroutine suspends here while open() runs on the writer thread.
    SqliteStoreWorker::LoadResult loaded = co_await loading;
    if (!loaded.ok) {
        // The worker has already closed its connection inside open(); stopping the thread also
        // deletes the context.
        thread->quit();
        thread->wait();
        co_return inMemoryFallback(path, loaded.error);
    }
    co_return std::shared_ptr<LocalStorageService>(new SqliteLocalStorageService(
        std::move(thread), context, std::move(worker), std::move(loaded.values)));
}

QCoro::Task<std::shared_ptr<LocalStorageService>> SqliteLocalStorageService::createDefault() {
    return create(AppPaths::applicationSupportDir());
}

SqliteLocalStorageService::SqliteLocalStorageService(std::unique_ptr<QThread> thread,
                                                     QObject* context,
                                                     std::shared_ptr<SqliteStoreWorker> worker,
                                                     QHash<QString, QString> values)
    : m_thread(std::move(thread))
    , m_context(context)
    , m_worker(std::move(worker))
    , m_values(std::move(values)) {}

SqliteLocalStorageService::~SqliteLocalStorageService() {
    // Runs after every write queued before it, so nothing already accepted is dropped.
    auto worker = m_worker;
    // Blocks the calling thread until close() has run on the writer, after every job already
    // queued on the context. It must therefore not run on the writer thread itself.
    QMetaObject::invokeMethod(
        m_context, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

std::optional<QString> SqliteLocalStorageService::getString(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

QCoro::Task<bool> SqliteLocalStorageService::setString(QString key, QString value) {
    // The hash changes before the disk write is queued, so getString sees the new value at once.
    // The returned bool reflects only the disk result.
    m_values.insert(key, value);
    auto worker = m_worker;
    QFuture<bool> written =
        runOnWriter<bool>(m_context, [worker, key, value] { return worker->put(key, value); });
    co_return co_await written;
}

QCoro::Task<bool> SqliteLocalStorageService::remove(QString key) {
    // As in setString, the key leaves the hash at once, even if the queued delete later fails.
    m_values.remove(key);
    auto worker = m_worker;
    QFuture<bool> removed =
        runOnWriter<bool>(m_context, [worker, key] { return worker->erase(key); });
    co_return co_await removed;
}

QSet<QString> SqliteLocalStorageService::keys() const {
    return QSet<QString>(m_values.keyBegin(), m_values.keyEnd());
}
