/*
 * Checks how LibraryBooksModel turns whole lists passed to setBooks into the smallest view
 * signals. A list with the same ids in the same order gives one dataChanged per differing row, a
 * different order or membership gives a model reset, and a locale change refreshes only the card
 * role. A separate signal, bookTurnedUnavailable, fires once per update and only for books that
 * were already shown and were not unavailable before.
 */
#include "core/localization/app_localizations.h"
#include "features/library/presentation/cubit/library_books_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
// Titles are derived from the id, so two entities built with the same id and status compare equal,
// which the unchanged-list checks depend on.
BookEntity book(const QString& id, BookDownloadStatus status = BookDownloadStatus::notDownloaded) {
    BookEntity entity;
    entity.id = id;
    entity.title = QStringLiteral("Book ") + id;
    entity.downloadStatus = status;
    return entity;
}
} // namespace

// The grid's rows: a change to one book touches that row only, so the grid keeps its cards (and
// their progress animation); a different list resets the rows.
class TestLibraryBooksModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aChangedBookUpdatesItsRowOnly() {
        LibraryBooksModel model;
        // The tester watches every signal the model emits for the rest of the test and fails on
        // inconsistent row or index reports.
        QAbstractItemModelTester tester(&model);
        model.setBooks({book("1"), book("2"), book("3")});
        QCOMPARE(model.count(), 3);

        // Spies are attached after the first fill, so the initial population is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        BookEntity::Changes progress;
        progress.downloadStatus = BookDownloadStatus::downloading;
        progress.downloadProgress = 0.4;
        // Same ids in the same order with only book 2 changed: one dataChanged whose top-left row
        // is 1, and no reset.
        model.setBooks({book("1"), book("2").copyWith(progress), book("3")});
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        const QVariantMap shown = model.data(model.index(1), LibraryBooksModel::BookRole).toMap();
        QCOMPARE(shown.value("progress").toDouble(), 0.4);
        const auto card =
            model.data(model.index(1), LibraryBooksModel::CardRole).value<BookCardFacts>();
        QCOMPARE(card.status, BookCardStatus::Kind::Downloading);

        // The interface language changes every card's words, not the rows.
        QSignalSpy languageChanges(&model, &QAbstractItemModel::dataChanged);
        // Switching to Arabic re-renders the card texts: one dataChanged whose roles argument, the
        // third, lists only CardRole.
        model.setLocale(SupportedLocale::ar);
        QCOMPARE(languageChanges.count(), 1);
        QCOMPARE(languageChanges.first().at(2).value<QList<int>>(),
                 QList<int>{LibraryBooksModel::CardRole});
        QCOMPARE(model.data(model.index(1), LibraryBooksModel::CardRole)
                     .value<BookCardFacts>()
                     .statusText,
                 AppLocalizations::forLocale(SupportedLocale::ar)
                     ->text(QStringLiteral("bookDownloading")));

        // The same list again changes nothing.
        changed.clear();
        // An equal copy of the current list must emit nothing, so rows are compared by content and
        // not by object identity.
        model.setBooks({book("1"), book("2").copyWith(progress), book("3")});
        QCOMPARE(changed.count(), 0);
    }

    void anotherListOrOrderResetsTheRows() {
        LibraryBooksModel model;
        QAbstractItemModelTester tester(&model);
        model.setBooks({book("1"), book("2")});
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &LibraryBooksModel::countChanged);
        // Same two books in reverse order: the rows reset, but the count stays 2, so countChanged
        // stays silent.
        model.setBooks({book("2"), book("1")});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(counts.count(), 0);
        QCOMPARE(model.data(model.index(0), LibraryBooksModel::BookIdRole).toString(),
                 QStringLiteral("2"));
        // Emptying the list resets again, and the count going from 2 to 0 emits countChanged once.
        model.setBooks({});
        QCOMPARE(resets.count(), 2);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    // Told once per update, however many books turned, and only for books already shown.
    void booksTurningUnavailableAreToldOnce() {
        LibraryBooksModel model;
        QSignalSpy turned(&model, &LibraryBooksModel::bookTurnedUnavailable);
        BookEntity::Changes unavailable;
        unavailable.downloadStatus = BookDownloadStatus::failed;
        unavailable.contentUnavailable = true;

        // Book 1 arrives already unavailable; it was not shown before, so nothing is reported.
        model.setBooks({book("1").copyWith(unavailable), book("2")});
        QCOMPARE(turned.count(), 0);
        model.setBooks({book("1").copyWith(unavailable), book("2").copyWith(unavailable)});
        // Book 2 turns unavailable while book 1 stays so: one report.
        QCOMPARE(turned.count(), 1);

        model.setBooks({book("1"), book("2"), book("3")});
        // Books 3 and 1 both turn unavailable in one update and the order changes too, yet only
        // one more report is made, for a total of 2.
        model.setBooks({book("3").copyWith(unavailable), book("1").copyWith(unavailable)});
        QCOMPARE(turned.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLibraryBooksModel)
#include "tst_library_books_model.moc"
