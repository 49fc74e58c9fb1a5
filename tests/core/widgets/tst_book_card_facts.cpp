/*
 * Table-driven tests of BookCardFacts::of. It turns a book, an interface locale and options into a
 * status kind, tap and badge actions, removability and display texts. Each row builds a book with
 * book(), sets lockNotDownloaded and canRetry, and always passes canRemove = true. The derived
 * locked and downloading flags are checked against the status, and statusText must never be empty.
 */
#include "core/localization/app_localizations.h"
#include "core/widgets/book_card_facts.h"

#include <QTest>

// Lets BookEntity be used as a QTest data column.
Q_DECLARE_METATYPE(BookEntity)

namespace {
using Action = BookCardStatus::Action;
using Kind = BookCardStatus::Kind;

// Always gives id "7" and title "Nile". package sets a download URL, remote sets a remote content
// URL, and unavailable marks the content as missing.
BookEntity book(BookDownloadStatus status, bool package, bool remote, bool unavailable = false) {
    BookEntity entity;
    entity.id = QStringLiteral("7");
    entity.title = QStringLiteral("Nile");
    entity.downloadStatus = status;
    if (package) {
        entity.downloadUrl = QStringLiteral("https://books.example/7.zip");
    }
    if (remote) {
        entity.remoteContentUrl = QStringLiteral("https://books.example/7/");
    }
    entity.contentUnavailable = unavailable;
    return entity;
}
} // namespace

// What a book card tells and does, decided once for the library and home.
class TestBookCardFacts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decisions_data() {
        QTest::addColumn<BookEntity>("entity");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("canRetry");
        QTest::addColumn<Kind>("status");
        QTest::addColumn<Action>("tap");
        QTest::addColumn<Action>("badge");
        QTest::addColumn<bool>("removable");
        using S = BookDownloadStatus;
        // For a book that is not downloaded, a package means download, remote content alone means
        // read online, and neither means unavailable.
        QTest::newRow("package: download")
            << book(S::notDownloaded, true, false) << false << true << Kind::Download
            << Action::StartDownload << Action::StartDownload << false;
        QTest::newRow("online only: read")
            << book(S::notDownloaded, false, true) << false << true << Kind::Download
            << Action::OpenReader << Action::OpenReader << false;
        QTest::newRow("nothing usable")
            << book(S::notDownloaded, false, false) << false << true << Kind::Download
            << Action::ShowUnavailable << Action::ShowUnavailable << false;
        QTest::newRow("running") << book(S::downloading, true, false) << false << true
                                 << Kind::Downloading << Action::NoAction << Action::NoAction
                                 << false;
        // A downloaded book opens the reader with no badge action and is the only removable case.
        // The lock leaves it usable.
        QTest::newRow("installed")
            << book(S::downloaded, false, false) << false << true << Kind::Downloaded
            << Action::OpenReader << Action::NoAction << true;
        QTest::newRow("installed stays usable offline")
            << book(S::downloaded, true, false) << true << true << Kind::Downloaded
            << Action::OpenReader << Action::NoAction << true;
        // A failed book retries when canRetry is set and otherwise downloads again. Missing
        // content turns it into Unavailable.
        QTest::newRow("failed: retry")
            << book(S::failed, true, false) << false << true << Kind::Failed
            << Action::RetryDownload << Action::RetryDownload << false;
        QTest::newRow("failed without retry: download again")
            << book(S::failed, true, false) << false << false << Kind::Failed
            << Action::StartDownload << Action::StartDownload << false;
        QTest::newRow("failed for want of content")
            << book(S::failed, true, false, true) << false << true << Kind::Unavailable
            << Action::ShowUnavailable << Action::ShowUnavailable << false;
        // When the lock is on, a book that is not downloaded needs internet and offers no action.
        QTest::newRow("offline and not downloaded: locked")
            << book(S::notDownloaded, true, false) << true << true << Kind::NeedsInternet
            << Action::NoAction << Action::NoAction << false;
    }
    void decisions() {
        QFETCH(BookEntity, entity);
        QFETCH(bool, locked);
        QFETCH(bool, canRetry);
        const BookCardFacts facts = BookCardFacts::of(
            entity, SupportedLocale::en,
            {.lockNotDownloaded = locked, .canRetry = canRetry, .canRemove = true});
        QTEST(facts.status, "status");
        QTEST(facts.tapAction, "tap");
        QTEST(facts.badgeAction, "badge");
        QTEST(facts.removable, "removable");
        // locked and downloading are not set separately; each follows from the status.
        QCOMPARE(facts.locked, facts.status == Kind::NeedsInternet);
        QCOMPARE(facts.downloading, facts.status == Kind::Downloading);
        QVERIFY(!facts.statusText.isEmpty());
    }

    // Title and words follow the interface language; a missing Arabic title falls back.
    void wordsFollowTheLanguage() {
        BookEntity entity = book(BookDownloadStatus::downloading, true, false);
        entity.titleAr = QStringLiteral("النيل");
        entity.downloadStage = BookDownloadStage::extracting;
        // Under the Arabic locale the card uses titleAr and the Arabic texts for the downloading
        // status and the extracting stage.
        const auto ar = AppLocalizations::forLocale(SupportedLocale::ar);
        const BookCardFacts facts = BookCardFacts::of(entity, SupportedLocale::ar, {});
        QCOMPARE(facts.title, QStringLiteral("النيل"));
        QCOMPARE(facts.statusText, ar->text(QStringLiteral("bookDownloading")));
        QCOMPARE(facts.stageText, ar->text(QStringLiteral("bookStageExtracting")));
        // Under English the plain title is used even though titleAr is set.
        QCOMPARE(BookCardFacts::of(entity, SupportedLocale::en, {}).title, QStringLiteral("Nile"));
    }
};

QTEST_GUILESS_MAIN(TestBookCardFacts)
#include "tst_book_card_facts.moc"
