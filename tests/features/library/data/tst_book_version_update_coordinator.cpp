/*
 * Exercises BookVersionUpdateCoordinator, which reacts to a changed content version of an
 * installed book by starting a replacement download through BookAssetDownloadService or, when that
 * cannot happen, reporting the book as unavailable. Each slot gets new in-memory storage, a
 * download service and a coordinator, records the coordinator's event signal with a QSignalSpy and
 * runs each upgrade task to completion. The notices turn out once per user and version, and a
 * running upgrade is not started twice; BookVersionUpdateNotice relays the events and turns them
 * into texts per language.
 */
#include "core/network/http_client.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"
#include "core/widgets/book_version_update_notice.h"
#include "features/library/data/services/book_version_update_coordinator.h"

#include "../library_test_support.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// User id shared by all slots; the one slot that switches user uses "8".
const QString user = QStringLiteral("7");

// Builds an installed book's record with fixed titles; the address is optional so slots can give
// none, a blank one or a real one.
BookEntity book(const QString& id, std::optional<QString> url) {
    BookEntity entity;
    entity.id = id;
    entity.title = QStringLiteral("The Nile Adventure");
    entity.titleAr = QStringLiteral("مغامرة النيل");
    entity.downloadUrl = std::move(url);
    return entity;
}
} // namespace

// Upgrades of installed books whose content version changed, and the notices they give.
class TestBookVersionUpdateCoordinator : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<BookAssetDownloadService> m_downloads;
    std::shared_ptr<BookVersionUpdateCoordinator> m_coordinator;

    // Each emission carries the event as its first argument, pulled out as a
    // BookVersionUpdateEvent.
    QList<BookVersionUpdateEvent> eventsOf(const QSignalSpy& spy) {
        QList<BookVersionUpdateEvent> events;
        for (const auto& args : spy) {
            events.append(args.first().value<BookVersionUpdateEvent>());
        }
        return events;
    }

private Q_SLOTS:
    // Points the support directory at this object's temporary folder before the services are made,
    // so fake installs land there.
    void init() {
        AppPaths::setApplicationSupportDirOverride(m_dir.path());
        m_storage = std::make_shared<InMemoryLocalStorageService>();
        // Nothing listens on this port: a started download fails on its own, later.
        m_downloads =
            std::make_shared<BookAssetDownloadService>(HttpClients::bookDownload(), m_storage);
        m_coordinator = std::make_shared<BookVersionUpdateCoordinator>(m_downloads);
    }
    // Pauses downloads still running, such as the one started against the closed port, before the
    // services are released.
    void cleanup() {
        m_downloads->pauseAll();
        m_coordinator.reset();
        m_downloads.reset();
    }

    // Blank address: version 2 gives a notice, version 2 again none, version 3 a second and
    // version 2 for user "8" a third, three unavailable events in all.
    void withoutAddressTheNoticeIsGivenOncePerVersion() {
        BookInstallStore installs(m_storage);
        installFakeBook(installs, user, QStringLiteral("1"), QStringLiteral("1"));
        QSignalSpy spy(m_coordinator.get(), &BookVersionUpdateCoordinator::event);
        const BookEntity noPackage = book(QStringLiteral("1"), QStringLiteral("  "));
        runTask(m_coordinator->upgrade(noPackage, QStringLiteral("2"), user));
        runTask(m_coordinator->upgrade(noPackage, QStringLiteral("2"), user));
        runTask(m_coordinator->upgrade(noPackage, QStringLiteral("3"), user));
        runTask(m_coordinator->upgrade(noPackage, QStringLiteral("2"), QStringLiteral("8")));
        const auto unavailable = BookVersionUpdateEvent::unavailable(noPackage.title);
        QCOMPARE(eventsOf(spy), QList<BookVersionUpdateEvent>(3, unavailable));
        // The installed copy stays readable.
        QVERIFY(runTask(m_downloads->isDownloaded(user, QStringLiteral("1"))));
    }

    // The address points at port 9 on the local machine, where nothing answers, so the download is
    // still pending while the checks run.
    void anUpgradeKeepsTheCopyAndStartsTheNewVersion() {
        BookInstallStore installs(m_storage);
        installFakeBook(installs, user, QStringLiteral("1"), QStringLiteral("1"));
        QSignalSpy spy(m_coordinator.get(), &BookVersionUpdateCoordinator::event);
        const BookEntity packaged =
            book(QStringLiteral("1"), QStringLiteral("http://127.0.0.1:9/files/packages/1.zip"));
        auto first = m_coordinator->upgrade(packaged, QStringLiteral("2"), user);
        // A second load while the first upgrade runs starts nothing.
        auto second = m_coordinator->upgrade(packaged, QStringLiteral("2"), user);
        runTask(std::move(first));
        runTask(std::move(second));
        // Two calls made before either ran produced a single updating event.
        QCOMPARE(eventsOf(spy),
                 QList<BookVersionUpdateEvent>{BookVersionUpdateEvent::updating(packaged.title)});
        // The installed copy stays readable until the new version replaces it.
        QVERIFY(runTask(m_downloads->isDownloaded(user, QStringLiteral("1"))));
        QCOMPARE(runTask(m_downloads->downloadedBookVersion(user, QStringLiteral("1"))),
                 std::optional<QString>("1"));
        QVERIFY(m_downloads->isDownloading(user, QStringLiteral("1")));
        // While the download runs, one more call for the same version adds no event.
        runTask(m_coordinator->upgrade(packaged, QStringLiteral("2"), user));
        QCOMPARE(spy.count(), 1);
    }

    // Events come as updating first, then unavailable once the download service refuses the id.
    void aFailedReplacementIsReportedAsUnavailable() {
        QSignalSpy spy(m_coordinator.get(), &BookVersionUpdateCoordinator::event);
        // An id the download service refuses to touch on disk.
        const BookEntity odd = book(QStringLiteral("../1"), QStringLiteral("http://x/1.zip"));
        runTask(m_coordinator->upgrade(odd, QStringLiteral("2"), user));
        QCOMPARE(eventsOf(spy),
                 (QList<BookVersionUpdateEvent>{BookVersionUpdateEvent::updating(odd.title),
                                                BookVersionUpdateEvent::unavailable(odd.title)}));
        // Not stuck as in progress: the next load tries again.
        runTask(m_coordinator->upgrade(odd, QStringLiteral("2"), user));
        // Two more events from the retry show the failed upgrade was not kept as running.
        QCOMPARE(spy.count(), 4);
    }

    // The notice re-emits coordinator events as a kind and the English title; after the notice is
    // destroyed, a further upgrade still runs.
    void theGateNoticeFollowsTheCoordinatorWhileItExists() {
        auto notice = std::make_unique<BookVersionUpdateNotice>();
        notice->setCoordinator(m_coordinator.get());
        QSignalSpy spy(notice.get(), &BookVersionUpdateNotice::notice);
        runTask(m_coordinator->upgrade(book(QStringLiteral("1"), std::nullopt), "2", user));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toInt(), int(BookVersionUpdateNotice::Unavailable));
        QCOMPARE(spy.first().at(1).toString(), QStringLiteral("The Nile Adventure"));
        notice.reset();
        runTask(m_coordinator->upgrade(book(QStringLiteral("1"), std::nullopt), "3", user));
    }

    // One text per kind and language, with the title quoted into the message.
    void noticeTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("updating en")
            << int(BookVersionUpdateNotice::Updating) << "en"
            << "A new version of \"Numbers\" was found and is downloading.";
        QTest::newRow("unavailable en")
            << int(BookVersionUpdateNotice::Unavailable) << "en"
            << "A new version of \"Numbers\" is available, but it can't be downloaded right now. "
               "Your saved copy is kept.";
        QTest::newRow("updating ar") << int(BookVersionUpdateNotice::Updating) << "ar"
                                     << "لقيت نسخة جديدة من \"Numbers\" وجاري تنزيلها.";
        QTest::newRow("unavailable ar")
            << int(BookVersionUpdateNotice::Unavailable) << "ar"
            << "في نسخة جديدة من \"Numbers\"، بس مش قادرين ننزّلها دلوقتي. نسختك المحفوظة لسه "
               "موجودة.";
    }
    void noticeTexts() {
        QFETCH(int, kind);
        QFETCH(QString, language);
        QFETCH(QString, text);
        BookVersionUpdateNotice notice;
        QCOMPARE(notice.textFor(kind, QStringLiteral("Numbers"), language), text);
    }
};

QTEST_MAIN(TestBookVersionUpdateCoordinator)
#include "tst_book_version_update_coordinator.moc"
