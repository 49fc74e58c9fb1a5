/*
 * Tests the local key-value storage: a shared contract run against the SQLite and in-memory
 * services, prefix removal, reopening, falling back to memory when the database cannot open, and
 * the support-folder path. The crash test relaunches this same executable as a child. main sees
 * the kill flag and runs writeForever instead of the suite. The parent reads the child's "ok key
 * generation" lines, kills it, reopens the store and checks each value is whole and no older than
 * acknowledged. Each SQLite test uses its own subfolder of one temporary directory.
 */
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/sqlite_local_storage_service.h"
#include "core/utils/app_paths.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const char* const killChildFlag = "--write-until-killed";

// Builds "key|generation|", then 64 Ki copies of a letter chosen by generation mod 26, then
// "|end". A reader can take key and generation from the front and rebuild the exact value, e.g.
// generation 1000027 gives 15, so 'p'.
QString spreadValue(const QString& key, qint64 generation) {
    // Large enough that a kill often lands while a write is in progress.
    const QChar fill(QLatin1Char(static_cast<char>('a' + generation % 26)));
    return QStringLiteral("%1|%2|").arg(key).arg(generation) + QString(64 * 1024, fill) +
           QStringLiteral("|end");
}

// Files below dir with their contents, to prove that a failed open changed nothing.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    // Maps each path relative to dir to its file contents. Folders, and files that fail to open,
    // map to "<dir>"; hidden entries are included.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(QDir(dir).relativeFilePath(path),
                     it.fileInfo().isFile() && file.open(QIODevice::ReadOnly)
                         ? file.readAll()
                         : QByteArray("<dir>"));
    }
    return files;
}

std::shared_ptr<LocalStorageService> openStore(const QString& dir) {
    // Blocks until create finishes and returns the service it produced.
    return runTask(SqliteLocalStorageService::create(dir));
}

// Child process of the kill test: overwrites 40 keys forever, four writes in flight at a time,
// printing "<key> <generation>" after each write has completed.
QCoro::Task<> writeForever(QString dir, qint64 round) {
    auto store = co_await SqliteLocalStorageService::create(dir);
    // Not persistent means create fell back to memory. The child prints a line whose first word is
    // not "ok", so the parent's check fails, then it exits with code 3.
    if (!store->isPersistent()) {
        std::fprintf(stdout, "not-persistent\n");
        std::fflush(stdout);
        QCoreApplication::exit(3);
        co_return;
    }
    for (qint64 i = 0;; i += 4) {
        std::vector<QCoro::Task<bool>> batch;
        std::vector<std::pair<QString, qint64>> names;
        // Four writes start before any is awaited. Keys cycle over key_0..key_39 by j % 40, and
        // generation is round * 1000000 + j. For example, round 2 with j = 45 gives key_5 and
        // generation 2000045, always above any earlier round's.
        for (qint64 j = i; j < i + 4; ++j) {
            const QString key = QStringLiteral("key_%1").arg(j % 40);
            const qint64 generation = round * 1000000 + j;
            names.emplace_back(key, generation);
            batch.push_back(store->setString(key, spreadValue(key, generation)));
        }
        for (std::size_t k = 0; k < batch.size(); ++k) {
            // Results are awaited in start order. A line is printed and flushed only after its
            // write completes, so the parent records only finished writes.
            const bool ok = co_await std::move(batch[k]);
            std::fprintf(stdout, "%s %s %lld\n", ok ? "ok" : "failed", qPrintable(names[k].first),
                         static_cast<long long>(names[k].second));
            std::fflush(stdout);
        }
    }
}

int runKillChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // argv[2] is the store folder and argv[3] the round; main checks argc >= 4 before calling
    // this.
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const qint64 round = QByteArray(argv[3]).toLongLong();
    // Holding the task keeps the coroutine alive while exec runs the event loop.
    auto running = writeForever(dir, round);
    return app.exec();
}

} // namespace

class TestLocalStorageService : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The subfolder matters only for SQLite; each memory store starts empty.
    std::shared_ptr<LocalStorageService> makeStore(const QString& kind, const QString& sub) {
        if (kind == QLatin1String("memory")) {
            return std::make_shared<InMemoryLocalStorageService>();
        }
        return openStore(m_dir.filePath(sub));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void contract_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("memory") << QStringLiteral("memory");
    }

    // The behaviour every implementation shares.
    void contract() {
        QFETCH(QString, kind);
        auto store = makeStore(kind, QStringLiteral("contract"));
        QVERIFY(store->isPersistent());

        QCOMPARE(store->getString(QStringLiteral("never_written")), std::nullopt);
        // Removing a key that was never written still reports success.
        QVERIFY(runTask(store->remove(QStringLiteral("never_written"))));

        // Visible at once, before the write has completed.
        auto pending = store->setString(QStringLiteral("a"), QStringLiteral("1"));
        QCOMPARE(store->getString(QStringLiteral("a")), QStringLiteral("1"));
        auto overwrite = store->setString(QStringLiteral("a"), QStringLiteral("2"));
        QCOMPARE(store->getString(QStringLiteral("a")), QStringLiteral("2"));
        auto removal = store->remove(QStringLiteral("a"));
        QCOMPARE(store->getString(QStringLiteral("a")), std::nullopt);
        // Each write reports success even though the later calls already changed what reads see.
        QVERIFY(runTask(std::move(pending)));
        QVERIFY(runTask(std::move(overwrite)));
        QVERIFY(runTask(std::move(removal)));

        QVERIFY(runTask(store->setString(QStringLiteral("empty"), QString())));
        // An empty value is stored, not treated as missing: value_or returns the empty string
        // rather than "x".
        QCOMPARE(store->getString(QStringLiteral("empty")).value_or(QStringLiteral("x")),
                 QString());
    }

    void removeWhere_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all = {
            QStringLiteral("reader_progress_12"), QStringLiteral("reader_progress_x_9"),
            QStringLiteral("reader_progress"), QStringLiteral("library_cache_books_7"),
            QStringLiteral("auth_session_account")};
        for (const QString& kind : {QStringLiteral("sqlite"), QStringLiteral("memory")}) {
            // The prefix "reader_progress_" matches the first two keys but not "reader_progress"
            // itself, which lacks the underscore.
            QTest::addRow("%s: reader progress", qPrintable(kind))
                << kind << QStringLiteral("reader_progress_")
                << QStringList{QStringLiteral("reader_progress"),
                               QStringLiteral("library_cache_books_7"),
                               QStringLiteral("auth_session_account")};
            QTest::addRow("%s: matches nothing", qPrintable(kind))
                << kind << QStringLiteral("nothing_") << all;
        }
    }

    void removeWhere() {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(QStringList, remaining);
        // A folder named from the data tag's hash gives each row its own database.
        const QString sub =
            QStringLiteral("remove_") + QString::number(qHash(QTest::currentDataTag()));
        auto store = makeStore(kind, sub);
        for (const QString& key :
             {QStringLiteral("reader_progress_12"), QStringLiteral("reader_progress_x_9"),
              QStringLiteral("reader_progress"), QStringLiteral("library_cache_books_7"),
              QStringLiteral("auth_session_account")}) {
            QVERIFY(runTask(store->setString(key, QStringLiteral("v"))));
        }
        runTask(
            store->removeWhere([prefix](const QString& key) { return key.startsWith(prefix); }));
        const QSet<QString> expected(remaining.begin(), remaining.end());
        QCOMPARE(store->keys(), expected);

        if (kind == QLatin1String("sqlite")) {
            // Dropping the store and reopening the folder shows the removal reached the file.
            store.reset();
            QCOMPARE(openStore(m_dir.filePath(sub))->keys(), expected);
        }
    }

    void valuesSurviveReopen() {
        const QString dir = m_dir.filePath(QStringLiteral("reopen"));
        // Quotes, SQL-like text, non-ASCII letters and a newline must all be stored and read back
        // as plain data.
        const QString unusual =
            QStringLiteral("quote ' \" ; DROP TABLE kv; -- \u00e9\u0645\u0635\u0631 \n end");
        {
            auto store = openStore(dir);
            QVERIFY(runTask(store->setString(QStringLiteral("kept"), QStringLiteral("one"))));
            QVERIFY(runTask(store->setString(QStringLiteral("gone"), QStringLiteral("two"))));
            QVERIFY(runTask(store->setString(QStringLiteral("unusual"), unusual)));
            QVERIFY(runTask(store->remove(QStringLiteral("gone"))));
            // Accepted but not awaited: destroying the store still finishes these, in order.
            auto a = store->setString(QStringLiteral("late"), QStringLiteral("first"));
            auto b = store->setString(QStringLiteral("late"), QStringLiteral("second"));
            for (int i = 0; i < 50; ++i) {
                auto t = store->setString(QStringLiteral("bulk_%1").arg(i), QString::number(i));
            }
        }
        QVERIFY(QFile::exists(QDir(dir).filePath(QStringLiteral("local_store.sqlite3"))));
        auto store = openStore(dir);
        QVERIFY(store->isPersistent());
        QCOMPARE(store->getString(QStringLiteral("kept")), QStringLiteral("one"));
        QCOMPARE(store->getString(QStringLiteral("gone")), std::nullopt);
        QCOMPARE(store->getString(QStringLiteral("unusual")), unusual);
        QCOMPARE(store->getString(QStringLiteral("late")), QStringLiteral("second"));
        QCOMPARE(store->getString(QStringLiteral("bulk_49")), QStringLiteral("49"));
        // kept, unusual and late, plus the 50 bulk keys; "gone" was removed.
        QCOMPARE(store->keys().size(), 3 + 50);
    }

    void unopenableStoreFallsBackToMemory_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("folder below a regular file") << QStringLiteral("parent-is-file");
        QTest::newRow("store file is not a database") << QStringLiteral("garbage");
        QTest::newRow("store path is a folder") << QStringLiteral("store-is-folder");
    }

    void unopenableStoreFallsBackToMemory() {
        QFETCH(QString, setup);
        const QString root = m_dir.filePath(QStringLiteral("unopenable_") + setup);
        QVERIFY(QDir().mkpath(root));
        QString storeDir = root;
        if (setup == QLatin1String("parent-is-file")) {
            // A regular file where a folder is needed, so the store folder below it cannot be
            // created.
            QFile blocker(QDir(root).filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("user file");
            blocker.close();
            storeDir = QDir(root).filePath(QStringLiteral("blocker/store"));
        } else if (setup == QLatin1String("garbage")) {
            QFile file(QDir(root).filePath(SqliteLocalStorageService::fileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Fills the database file name with text that is not a database.
            for (int i = 0; i < 200; ++i) {
                file.write("these bytes are the user's, not a database\n");
            }
        } else {
            // A folder sits where the database file should be.
            QVERIFY(QDir(root).mkdir(SqliteLocalStorageService::fileName));
        }
        const auto before = snapshot(root);

        // The fallback logs a warning starting "cannot open "; ignoreMessage expects it, so the
        // run does not report it as unexpected.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot open ")));
        auto store = openStore(storeDir);
        QVERIFY(store);
        QVERIFY(!store->isPersistent());
        QVERIFY(runTask(store->setString(QStringLiteral("k"), QStringLiteral("v"))));
        QCOMPARE(store->getString(QStringLiteral("k")), QStringLiteral("v"));
        // Opening failed without touching anything already in the folder.
        QCOMPARE(snapshot(root), before);
    }

    void applicationSupportDir() {
        QVERIFY(AppPaths::applicationSupportDir().endsWith(
            QStringLiteral("/Tallowmere/Tallowmere Books")));
        // The override replaces the default folder until it is cleared with an empty value.
        AppPaths::setApplicationSupportDirOverride(m_dir.filePath(QStringLiteral("support")));
        QCOMPARE(AppPaths::applicationSupportDir(), m_dir.filePath(QStringLiteral("support")));
        auto store = openStore(AppPaths::applicationSupportDir());
        QVERIFY(store->isPersistent());
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("support/local_store.sqlite3"))));
        AppPaths::setApplicationSupportDirOverride({});
        QVERIFY(AppPaths::applicationSupportDir().endsWith(
            QStringLiteral("/Tallowmere/Tallowmere Books")));
    }

    // A writer killed at arbitrary moments never leaves a damaged value or an unopenable file,
    // and every write it saw completed is still there.
    void killedWriterLeavesWholeValues() {
        const QString dir = m_dir.filePath(QStringLiteral("killed"));
        QMap<QString, qint64> acknowledged;
        // All three rounds share one folder, so each round starts from what the previous kill
        // left.
        for (qint64 round = 1; round <= 3; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(killChildFlag), dir, QString::number(round)});
            QVERIFY(child.waitForStarted());
            int completed = 0;
            // Kills after 27, 34 and 41 completed writes in rounds 1, 2 and 3.
            const int killAfter = 20 + static_cast<int>(round) * 7;
            QByteArray pending;
            while (completed < killAfter) {
                QVERIFY2(child.waitForReadyRead(30000), "writer stopped reporting");
                pending += child.readAllStandardOutput();
                qsizetype nl;
                // Handles whole lines only; a partial line stays in pending until its newline
                // arrives.
                while ((nl = pending.indexOf('\n')) >= 0) {
                    const QList<QByteArray> parts = pending.left(nl).split(' ');
                    pending.remove(0, nl + 1);
                    QCOMPARE(parts.value(0), QByteArray("ok"));
                    // Records the latest generation reported for each key.
                    acknowledged[QString::fromLatin1(parts.value(1))] = parts.value(2).toLongLong();
                    ++completed;
                }
            }
            // A kill, not a request to quit, so the child gets no chance to finish its writes.
            child.kill();
            QVERIFY(child.waitForFinished(30000));

            auto store = openStore(dir);
            QVERIFY2(store->isPersistent(), "store did not open after the kill");
            for (const QString& key : store->keys()) {
                const QString value = *store->getString(key);
                // The first 64 characters hold the key and generation, ahead of the fill.
                const QStringList parts = value.left(64).split(QLatin1Char('|'));
                QCOMPARE(parts.value(0), key);
                const qint64 generation = parts.value(1).toLongLong();
                QVERIFY2(value == spreadValue(key, generation), qPrintable(key + " is damaged"));
                // A value may be newer than the last acknowledged one, but never older.
                QVERIFY2(generation >= acknowledged.value(key, 0),
                         qPrintable(key + " lost a completed write"));
            }
            for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it) {
                QVERIFY2(store->getString(it.key()).has_value(), qPrintable(it.key()));
            }
        }
    }
};

int main(int argc, char** argv) {
    // Child mode for the kill test, entered when the flag is the first argument.
    if (argc >= 4 && qstrcmp(argv[1], killChildFlag) == 0) {
        return runKillChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestLocalStorageService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_local_storage_service.moc"
