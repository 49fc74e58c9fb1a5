/*
 * Tests ReaderRepositoryImpl and GetBookContentUseCase using in-memory storage, a fake book lookup
 * and a fake network status source. init builds every service again for each test on a fresh
 * temporary support folder, and cleanup clears the override before deleting that folder. With no
 * account set the repository uses guest keys such as "reader_position_guest_5". The tests cover
 * reading and saving positions, copying progress into the library entry, keys per user and moving
 * legacy keys. They also cover marking installed books and choosing between local files, a remote
 * URL or an exception when content is requested.
 */
#include "fake_reader_book_lookup.h"

#include "core/network/http_client.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"
#include "features/reader/data/datasources/reading_position_keys.h"
#include "features/reader/data/repositories/reader_repository_impl.h"
#include "features/reader/domain/usecases/get_book_content_usecase.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Kind = NetworkStatusSource::ConnectionKind;

namespace {

// Probe given to ConnectivityService that completes with false without any network call.
QCoro::Task<bool> unreachable() {
    co_return false;
}

// A minimal book whose URLs are absent unless given. Tests compare it whole with QCOMPARE to show
// that an entry was left untouched.
BookEntity book(const QString& id, std::optional<QString> remote = {},
                std::optional<QString> download = {}) {
    BookEntity entity;
    entity.id = id;
    entity.title = QStringLiteral("Book ") + id;
    entity.remoteContentUrl = std::move(remote);
    entity.downloadUrl = std::move(download);
    return entity;
}

} // namespace

class TestReaderRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_support = std::make_unique<QTemporaryDir>();
        AppPaths::setApplicationSupportDirOverride(m_support->path());
        // A new store for each test, so no key carries over from an earlier test.
        m_storage = std::make_shared<InMemoryLocalStorageService>();
        m_session = std::make_shared<CurrentSessionService>();
        m_downloads =
            std::make_shared<BookAssetDownloadService>(HttpClients::bookDownload(), m_storage);
        m_books = std::make_shared<FakeReaderBookLookup>();
        m_source = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        m_connectivity = std::make_shared<ConnectivityService>(
            m_source, [] { return unreachable(); }, std::make_shared<ManualTimerFactory>());
        m_repository =
            std::make_shared<ReaderRepositoryImpl>(m_downloads, m_session, m_storage, m_books);
        m_useCase = std::make_shared<GetBookContentUseCase>(m_repository, m_connectivity);
    }
    void cleanup() {
        // The use case goes before the repository and the repository before the download service,
        // and the support-folder override is cleared before its folder is deleted.
        m_useCase.reset();
        m_repository.reset();
        m_downloads.reset();
        AppPaths::setApplicationSupportDirOverride({});
        m_support.reset();
    }

    // Only whole decimal text becomes a page. Letters or a fractional value give an empty
    // optional, the same as no key at all.
    void lastPageReadsDecimalTextOnly_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("absent") << std::optional<QString>() << std::optional<int>();
        QTest::newRow("twelve") << std::optional<QString>(QStringLiteral("12"))
                                << std::optional<int>(12);
        QTest::newRow("letters") << std::optional<QString>(QStringLiteral("abc"))
                                 << std::optional<int>();
        QTest::newRow("real") << std::optional<QString>(QStringLiteral("3.5"))
                              << std::optional<int>();
    }
    void lastPageReadsDecimalTextOnly() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<int>, expected);
        if (stored) {
            // The guest key, since no account is set in this test.
            runTask(m_storage->setString(QStringLiteral("reader_position_guest_5"), *stored));
        }
        QCOMPARE(runTask(m_repository->getLastPage(QStringLiteral("5"))), expected);
    }

    void saveProgressWritesKeyAndMirrorsIntoLibrary_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("label");
        // The fraction is page over total: 7 / 120 ≈ 0.0583.
        QTest::newRow("7 of 120") << 7 << 120 << 7.0 / 120 << QStringLiteral("Page 7 of 120");
        // A total of 0 gives 0.0 rather than a division by zero, while the label still reads "of
        // 0".
        QTest::newRow("no total") << 3 << 0 << 0.0 << QStringLiteral("Page 3 of 0");
        // Progress is not capped: 45 / 40 = 1.125 is stored as it is.
        QTest::newRow("past the end") << 45 << 40 << 1.125 << QStringLiteral("Page 45 of 40");
    }
    void saveProgressWritesKeyAndMirrorsIntoLibrary() {
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(double, fraction);
        QFETCH(QString, label);
        m_books->books = {book(QStringLiteral("4")), book(QStringLiteral("5"))};
        runTask(m_repository->saveProgress(QStringLiteral("5"), page, total));
        QCOMPARE(m_storage->getString(QStringLiteral("reader_position_guest_5")),
                 QString::number(page));
        // Only the matching entry changes; none is added or removed, and book 4 stays equal to a
        // fresh book("4").
        QCOMPARE(m_books->books.size(), 2);
        QCOMPARE(m_books->books[1].progressPercent, fraction);
        QCOMPARE(m_books->books[1].lastPageLabel, std::optional<QString>(label));
        QCOMPARE(m_books->books[0], book(QStringLiteral("4")));
    }

    void saveProgressForUnknownBookStillWritesKey() {
        runTask(m_repository->saveProgress(QStringLiteral("9"), 2, 10));
        QCOMPARE(m_storage->getString(QStringLiteral("reader_position_guest_9")),
                 QStringLiteral("2"));
        // The key is still written for an id missing from the lookup, and no entry is created for
        // it.
        QVERIFY(m_books->books.isEmpty());
    }

    // Users of one device each keep their own place; signing out takes nobody's away.
    void positionsAreKeptPerUser() {
        UserAccountEntity mona;
        mona.id = QStringLiteral("u1");
        UserAccountEntity omar;
        omar.id = QStringLiteral("u2");
        // Positions are keyed by account id, so u1 saves under "reader_position_u1_5".
        m_session->setCurrentAccount(mona);
        runTask(m_repository->saveProgress(QStringLiteral("5"), 3, 10));
        QCOMPARE(m_storage->getString(QStringLiteral("reader_position_u1_5")), QStringLiteral("3"));
        m_session->setCurrentAccount(omar);
        // The second account does not see u1's position.
        QCOMPARE(runTask(m_repository->getLastPage(QStringLiteral("5"))), std::optional<int>());
        runTask(m_repository->saveProgress(QStringLiteral("5"), 8, 10));
        m_session->clear();
        m_session->setCurrentAccount(mona);
        // Clearing the session and signing u1 in again finds 3, even though u2 saved 8 for the
        // same book in between.
        QCOMPARE(runTask(m_repository->getLastPage(QStringLiteral("5"))), std::optional<int>(3));
    }

    // Positions saved before they were kept per user go to the next user who signs in; one the
    // user already has is not overwritten, and other keys are left alone.
    void legacyPositionsMoveToTheNextUser() {
        // Legacy keys are "reader_progress_" followed by the book id.
        runTask(m_storage->setString(QStringLiteral("reader_progress_5"), QStringLiteral("7")));
        // Everything after the prefix is taken as the book id, so "a_b" moves as a whole.
        runTask(m_storage->setString(QStringLiteral("reader_progress_a_b"), QStringLiteral("2")));
        runTask(m_storage->setString(QStringLiteral("reader_progress_9"), QStringLiteral("4")));
        runTask(m_storage->setString(QStringLiteral("reader_position_u1_9"), QStringLiteral("6")));
        // The bare prefix with no id is not a position key and stays as it is.
        runTask(m_storage->setString(QStringLiteral("reader_progress"), QStringLiteral("x")));
        runTask(ReadingPositionKeys::migrateLegacy(m_storage, QStringLiteral("u1")));
        QCOMPARE(m_storage->getString(QStringLiteral("reader_position_u1_5")), QStringLiteral("7"));
        QCOMPARE(m_storage->getString(QStringLiteral("reader_position_u1_a_b")),
                 QStringLiteral("2"));
        // u1 already had 6 for book 9, so the legacy 4 is dropped rather than copied over it.
        QCOMPARE(m_storage->getString(QStringLiteral("reader_position_u1_9")), QStringLiteral("6"));
        QVERIFY(!m_storage->getString(QStringLiteral("reader_progress_5")));
        // The legacy key is removed even when its value was not used.
        QVERIFY(!m_storage->getString(QStringLiteral("reader_progress_9")));
        QCOMPARE(m_storage->getString(QStringLiteral("reader_progress")), QStringLiteral("x"));

        // The next user finds nothing left to take.
        runTask(ReadingPositionKeys::migrateLegacy(m_storage, QStringLiteral("u2")));
        // The first migration deleted every legacy key, so u2 gets nothing.
        QVERIFY(!m_storage->getString(QStringLiteral("reader_position_u2_5")));
    }

    void getBookMarksInstalledStateOfTheSignedInUserOrGuest() {
        m_books->books = {book(QStringLiteral("7"))};
        // Installed under the guest folder, which is the current user because no account is set
        // yet.
        installBook(QStringLiteral("guest"), QStringLiteral("7"));
        auto found = runTask(m_repository->getBook(QStringLiteral("7")));
        QVERIFY(found);
        // getBook returns a copy marked downloaded from what is on disk.
        QCOMPARE(found->downloadStatus, BookDownloadStatus::downloaded);
        // The store's own entry is not changed.
        QCOMPARE(m_books->books[0].downloadStatus, BookDownloadStatus::notDownloaded);

        UserAccountEntity account;
        account.id = QStringLiteral("u1");
        m_session->setCurrentAccount(account);
        found = runTask(m_repository->getBook(QStringLiteral("7")));
        // An install in the guest folder is not seen by u1, because installs are kept per user.
        QCOMPARE(found->downloadStatus, BookDownloadStatus::notDownloaded);
        // An id missing from the lookup gives an empty optional rather than an exception.
        QVERIFY(!runTask(m_repository->getBook(QStringLiteral("8"))));
    }

    void contentForInstalledBookIsLocalAndStartsAtSavedPage() {
        m_books->books = {book(QStringLiteral("7"), QStringLiteral("https://books.example/7"))};
        const QString index = installBook(QStringLiteral("guest"), QStringLiteral("7"));
        runTask(
            m_storage->setString(QStringLiteral("reader_position_guest_7"), QStringLiteral("6")));
        const auto content = runTask(m_useCase->call(QStringLiteral("7")));
        QVERIFY(content);
        QCOMPARE(content->localPath, std::optional<QString>(index));
        // The pages may read the whole installed book, not only the index page's folder.
        QCOMPARE(content->localFolder, std::optional<QString>(QFileInfo(index).absolutePath()));
        // An installed copy wins over the remote URL this book also has.
        QVERIFY(!content->remoteUrl);
        QCOMPARE(content->totalPages, 1);
        QVERIFY(content->tableOfContents.isEmpty());
        QCOMPARE(content->startPage, 6);
        QCOMPARE(content->book.downloadStatus, BookDownloadStatus::downloaded);
    }

    void contentForBookNotInstalled_data() {
        QTest::addColumn<std::optional<QString>>("remote");
        QTest::addColumn<std::optional<QString>>("download");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("outcome");
        const auto none = std::optional<QString>();
        const auto remote = std::optional<QString>(QStringLiteral("https://books.example/5"));
        const auto package = std::optional<QString>(QStringLiteral("https://books.example/5.zip"));
        // Whitespace alone counts as no remote URL, as the "blank remote" row shows.
        const auto blanks = std::optional<QString>(QStringLiteral("   "));
        // Outcomes: remote is used only when online. A package URL alone, or a remote while
        // offline, raises not-downloaded. Nothing usable raises unavailable.
        QTest::newRow("remote online") << remote << none << true << QStringLiteral("remote");
        QTest::newRow("remote offline")
            << remote << none << false << QStringLiteral("notDownloaded");
        QTest::newRow("package only") << none << package << true << QStringLiteral("notDownloaded");
        QTest::newRow("blank remote, nothing else")
            << blanks << none << true << QStringLiteral("unavailable");
        QTest::newRow("nothing offline") << none << none << false << QStringLiteral("unavailable");
    }
    void contentForBookNotInstalled() {
        QFETCH(std::optional<QString>, remote);
        QFETCH(std::optional<QString>, download);
        QFETCH(bool, online);
        QFETCH(QString, outcome);
        // Sets the fake source's connection kind for this row before the use case asks for
        // content.
        m_source->setKindsSilently(online ? QList<Kind>{Kind::wifi} : QList<Kind>{Kind::none});
        m_books->books = {book(QStringLiteral("5"), remote, download)};
        runTask(
            m_storage->setString(QStringLiteral("reader_position_guest_5"), QStringLiteral("8")));
        QString seen;
        // The try block sorts each row into one of three outcomes; a failing check inside it
        // returns from the test.
        try {
            const auto content = runTask(m_useCase->call(QStringLiteral("5")));
            QVERIFY(content);
            QCOMPARE(content->remoteUrl, remote);
            QVERIFY(!content->localPath);
            QCOMPARE(content->startPage, 8);
            QCOMPARE(content->totalPages, 1);
            seen = QStringLiteral("remote");
        } catch (const BookNotDownloadedException&) {
            seen = QStringLiteral("notDownloaded");
        } catch (const BookContentUnavailableException&) {
            seen = QStringLiteral("unavailable");
        }
        QCOMPARE(seen, outcome);
    }

    // An unknown id gives an empty result, not an exception.
    void unknownBookGivesNothing() { QVERIFY(!runTask(m_useCase->call(QStringLiteral("42")))); }

private:
    // Lays out an installed book as the download service leaves it.
    QString installBook(const QString& userId, const QString& bookId) {
        // The per-user folder comes from BookInstallStore, so getBook and the use case find the
        // book where they look.
        const QString folder = BookInstallStore::bookFolder(userId, bookId);
        QDir().mkpath(folder);
        QFile index(folder + QStringLiteral("/index.html"));
        if (!index.open(QIODevice::WriteOnly)) {
            // qFatal aborts the whole run, since no test can go on without the file.
            qFatal("cannot write the index page");
        }
        index.write("<html></html>");
        index.close();
        BookDownloadManifest manifest;
        manifest.downloadedAt = QDateTime::currentDateTime();
        // The index file together with a manifest carrying a download time is what these tests
        // then see reported as downloaded.
        BookInstallStore(m_storage).writeManifest(userId, bookId, manifest);
        // The path as built from the folder, compared with localPath in the content tests.
        return index.fileName();
    }

    std::unique_ptr<QTemporaryDir> m_support;
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<BookAssetDownloadService> m_downloads;
    std::shared_ptr<FakeReaderBookLookup> m_books;
    std::shared_ptr<FakeNetworkStatusSource> m_source;
    std::shared_ptr<ConnectivityService> m_connectivity;
    std::shared_ptr<ReaderRepositoryImpl> m_repository;
    std::shared_ptr<GetBookContentUseCase> m_useCase;
};

QTEST_GUILESS_MAIN(TestReaderRepository)
#include "tst_reader_repository.moc"
