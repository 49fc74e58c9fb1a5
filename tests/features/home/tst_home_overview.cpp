/*
 * Tests the home overview use cases against a fake library repository, a session service and a
 * fake install-time lookup, all rebuilt in init() before every test and wired through
 * HomeRepositoryImpl. overviewOf puts the books into the fake, runs GetHomeOverviewUseCase to
 * completion with runTask and returns the overview. The tests cover how the first name is taken,
 * which book is offered to continue, the order and cap of recent downloads, and how failures pass
 * through. The last test checks that RebuildHomeOverviewUseCase reads the fake's shared list
 * without loading the library.
 */
#include "features/home/domain/usecases/get_home_overview_usecase.h"
#include "home_test_support.h"

#include "support/test_support.h"

#include <QTest>

using namespace HomeTest;

// The overview built from the library and the installation times.
class TestHomeOverview : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLibraryRepository> m_library;
    std::shared_ptr<CurrentSessionService> m_session;
    InstallTimes m_times;
    std::shared_ptr<HomeRepositoryImpl> m_repository;
    std::unique_ptr<GetHomeOverviewUseCase> m_useCase;

    // On failure it logs the message and returns an empty overview, so the caller's comparison
    // fails visibly instead of reading data() from a failed result.
    HomeOverviewEntity overviewOf(const QList<BookEntity>& books) {
        m_library->answer = ApiResult<QList<BookEntity>>::success(books);
        const auto result = runTask(m_useCase->call());
        if (result.isFailure()) {
            qWarning() << result.failure().message();
            return {};
        }
        return result.data();
    }

private Q_SLOTS:
    // Every test starts from new fakes, a signed-in account and empty install times, so no state
    // leaks between tests.
    void init() {
        m_library = std::make_shared<FakeLibraryRepository>();
        m_session = std::make_shared<CurrentSessionService>();
        m_session->setCurrentAccount(account(QStringLiteral("Mona Adel")));
        m_times = {};
        // The live and the cached library use cases share one fake, so its answer, its shared list
        // and its load count serve both paths.
        m_repository = std::make_shared<HomeRepositoryImpl>(
            m_session, std::make_shared<GetLibraryBooksUseCase>(m_library),
            std::make_shared<GetCachedLibraryBooksUseCase>(m_library), m_times.lookup());
        m_useCase = std::make_unique<GetHomeOverviewUseCase>(m_repository);
    }

    // Any whitespace separates words: "\tSara\n\nAli" gives "Sara". A blank or empty name gives an
    // empty first name.
    void firstNameIsTheFirstWordOfTheFullName_data() {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("two words") << "Mona Adel"
                                   << "Mona";
        QTest::newRow("leading spaces, several between") << "   Omar    Hassan "
                                                         << "Omar";
        QTest::newRow("tabs and new lines") << "\tSara\n\nAli"
                                            << "Sara";
        QTest::newRow("only spaces") << "    "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void firstNameIsTheFirstWordOfTheFullName() {
        QFETCH(QString, fullName);
        QFETCH(QString, firstName);
        m_session->setCurrentAccount(account(fullName));
        // An empty library is enough, since only the name is compared.
        QCOMPARE(overviewOf({}).firstName, firstName);
    }

    // An empty expected id means no book is offered. Progress 1.0 counts as finished and 0.0 as
    // not started; a started book is also skipped when it is neither downloaded nor has remote
    // content.
    void continueReadingIsTheBookReadFurthestThatCanBeOpened_data() {
        QTest::addColumn<QList<BookEntity>>("books");
        QTest::addColumn<QString>("expected");
        // The book has no download URL and the default status, so only its remote content URL
        // makes it openable.
        BookEntity remoteOnly = book("remote", 0.3);
        remoteOnly.downloadUrl.reset();
        remoteOnly.remoteContentUrl = QStringLiteral("https://x.test/remote/");
        const auto installed = BookDownloadStatus::downloaded;
        QTest::newRow("finished book never offered")
            << QList<BookEntity>{book("done", 1.0, installed), book("half", 0.5, installed)}
            << "half";
        QTest::newRow("not downloaded and no remote content")
            << QList<BookEntity>{book("package", 0.5), book("low", 0.1, installed)} << "low";
        QTest::newRow("remote content counts") << QList<BookEntity>{remoteOnly} << "remote";
        QTest::newRow("highest wins")
            << QList<BookEntity>{book("a", 0.2, installed), book("b", 0.7, installed),
                                 book("c", 0.4, installed)}
            << "b";
        QTest::newRow("nothing started")
            << QList<BookEntity>{book("a", 0.0, installed), book("b", 0.5)} << "";
    }
    void continueReadingIsTheBookReadFurthestThatCanBeOpened() {
        QFETCH(QList<BookEntity>, books);
        QFETCH(QString, expected);
        const HomeOverviewEntity overview = overviewOf(books);
        QCOMPARE(overview.continueReading ? overview.continueReading->id : QString(), expected);
        // The full list is passed through unchanged, whichever book is picked.
        QCOMPARE(overview.myBooks, books);
    }

    // Seven installed books: the five newest, those without a time after those with one.
    void recentlyDownloadedIsNewestFirstAndAtMostFive() {
        QList<BookEntity> books;
        const QDateTime base(QDate(2026, 3, 1), QTime(9, 0));
        for (int i = 1; i <= 7; ++i) {
            books.append(book(QString::number(i), 0.0, BookDownloadStatus::downloaded));
        }
        books.append(book("8")); // not installed
        // Books with times sort newest first: 2 (day 5), 6 (day 4), 4 (day 3), 1 (day 1). The
        // untimed 3, 5 and 7 follow, and only 3 fits the five places.
        m_times.times = {{"1", base.addDays(1)},
                         {"2", base.addDays(5)},
                         {"4", base.addDays(3)},
                         {"6", base.addDays(4)}};
        const HomeOverviewEntity overview = overviewOf(books);
        QCOMPARE(idsOf(overview.recentlyDownloaded), QStringList({"2", "6", "4", "1", "3"}));
        // Times are looked up only for installed books, under keys of the form "1/<id>".
        QVERIFY(!m_times.asked.contains(QStringLiteral("1/8")));
        QVERIFY(m_times.asked.contains(QStringLiteral("1/7")));
    }

    // A library failure keeps its kind and message. After sign-out the call fails as unauthorized
    // without loading the library, and a rebuild fails too.
    void signedOutAndLibraryFailuresAreFailures() {
        m_library->answer = ApiResult<QList<BookEntity>>::failure(
            Failure(QStringLiteral("No cache"), FailureKind::network));
        auto result = runTask(m_useCase->call());
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::network);
        QCOMPARE(result.failure().message(), QStringLiteral("No cache"));

        m_session->clear();
        const int loads = m_library->loads;
        result = runTask(m_useCase->call());
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::unauthorized);
        QCOMPARE(result.failure().message(),
                 QStringLiteral("Please sign in again to see your home screen."));
        QCOMPARE(m_library->loads, loads);
        QVERIFY(runTask(RebuildHomeOverviewUseCase(m_repository).call()).isFailure());
    }

    // Back from the reader: the shared list, as the reader left it, without a server call.
    void rebuildReadsTheSharedListWithoutTheServer() {
        // The progress is 3 / 12 = 0.25, which matches the page label.
        BookEntity read = book("2", 3.0 / 12, BookDownloadStatus::downloaded);
        read.lastPageLabel = QStringLiteral("Page 3 of 12");
        m_library->shared = {book("1", 0.0, BookDownloadStatus::downloaded), read};
        m_times.times = {{"1", QDateTime(QDate(2026, 1, 1), QTime(8, 0))},
                         {"2", QDateTime(QDate(2026, 1, 2), QTime(8, 0))}};
        const auto result = runTask(RebuildHomeOverviewUseCase(m_repository).call());
        QVERIFY(result.isSuccess());
        // With no loads, the overview can only have come from m_library->shared.
        QCOMPARE(m_library->loads, 0);
        QCOMPARE(result.data().continueReading, std::optional<BookEntity>(read));
        // Book 2 was installed a day after book 1, so it comes first.
        QCOMPARE(idsOf(result.data().recentlyDownloaded), QStringList({"2", "1"}));
        QCOMPARE(result.data().firstName, QStringLiteral("Mona"));
    }
};

QTEST_GUILESS_MAIN(TestHomeOverview)
#include "tst_home_overview.moc"
