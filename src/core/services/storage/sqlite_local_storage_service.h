#pragma once

#include "core/services/storage/local_storage_service.h"

#include <QHash>

#include <memory>

class QObject;
class QThread;
class SqliteStoreWorker;

// The persistent key-value store: one SQLite file, table kv(key, value), loaded whole into memory
// when opened. Reads are served from memory. Each write updates memory at once and is then
// written through, in call order, by one dedicated thread with its own connection; one statement
// per write in WAL mode with synchronous=FULL, so a crash never leaves a half-written value.
class SqliteLocalStorageService final : public LocalStorageService {
public:
    static inline const QString fileName = QStringLiteral("local_store.sqlite3");

    // Opens (or creates) directory/local_store.sqlite3 and loads every entry. When the store
    // cannot be opened, logs "[LocalStorage] cannot open ..." and yields an in-memory store whose
    // isPersistent() is false; the file on disk is left exactly as it was.
    static QCoro::Task<std::shared_ptr<LocalStorageService>> create(QString directory);
    // create() in AppPaths::applicationSupportDir().
    static QCoro::Task<std::shared_ptr<LocalStorageService>> createDefault();

    ~SqliteLocalStorageService() override;
    SqliteLocalStorageService(const SqliteLocalStorageService&) = delete;
    SqliteLocalStorageService& operator=(const SqliteLocalStorageService&) = delete;

    [[nodiscard]] std::optional<QString> getString(const QString& key) const override;
    QCoro::Task<bool> setString(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    [[nodiscard]] QSet<QString> keys() const override;

private:
    SqliteLocalStorageService(std::unique_ptr<QThread> thread, QObject* context,
                              std::shared_ptr<SqliteStoreWorker> worker,
                              QHash<QString, QString> values);

    std::unique_ptr<QThread> m_thread;
    QObject* m_context; // lives on m_thread; deleted when it finishes
    std::shared_ptr<SqliteStoreWorker> m_worker;
    QHash<QString, QString> m_values;
};
