/*
 * Works out everything a book card shows and does from one BookEntity, in the interface language.
 * `of` first picks a status and the tap and badge actions from the download status, or locks the
 * card. A second pass then gets the status text from the chosen status alone. `openActionFor` and
 * `downloadActionFor` hold the rules for which action applies, and `of` reuses them.
 * `turnedUnavailable` matches two listings by book id, and `bookForQml` flattens the drawing
 * fields into a map.
 */
#include "book_card_facts.h"

#include "core/localization/app_localizations.h"

#include <QColor>
#include <QHash>

BookCardFacts BookCardFacts::of(const BookEntity& book, SupportedLocale locale, Options options) {
    using BookCardStatus::Action;
    using BookCardStatus::Kind;
    const auto texts = AppLocalizations::forLocale(locale);
    BookCardFacts facts;
    facts.title = book.displayTitle(SupportedLocales::name(locale));
    const bool downloaded = book.downloadStatus == BookDownloadStatus::downloaded;
    // Only a book that is not downloaded can be locked. A locked card keeps NoAction for both tap
    // and badge, because neither is assigned in that branch.
    facts.locked = options.lockNotDownloaded && !downloaded;
    if (facts.locked) {
        facts.status = Kind::NeedsInternet;
    } else {
        switch (book.downloadStatus) {
        case BookDownloadStatus::notDownloaded:
            facts.status = Kind::Download;
            // The badge repeats the tap here. A downloading card sets neither, so both stay
            // NoAction.
            facts.tapAction = downloadActionFor(book);
            facts.badgeAction = facts.tapAction;
            break;
        case BookDownloadStatus::downloading:
            facts.status = Kind::Downloading;
            facts.downloading = true;
            // Extracting and verifying have their own texts. Any other stage shows the plain
            // downloading text.
            facts.stageText = texts->text(book.downloadStage == BookDownloadStage::extracting
                                              ? QStringLiteral("bookStageExtracting")
                                          : book.downloadStage == BookDownloadStage::verifying
                                              ? QStringLiteral("bookStageVerifying")
                                              : QStringLiteral("bookDownloading"));
            break;
        case BookDownloadStatus::downloaded:
            facts.status = Kind::Downloaded;
            // A downloaded card sets no badge action. Its corner only offers removal, and only
            // when the screen allows it.
            facts.tapAction = openActionFor(book);
            facts.removable = options.canRemove;
            break;
        case BookDownloadStatus::failed:
            // An unavailable book also gets ShowUnavailable as its tap, because downloadActionFor
            // checks contentUnavailable first.
            facts.status = book.contentUnavailable ? Kind::Unavailable : Kind::Failed;
            facts.tapAction = downloadActionFor(book);
            // Only StartDownload becomes a retry. For example, a failed book with no package but
            // with remote content keeps OpenReader even when canRetry is true.
            if (options.canRetry && facts.tapAction == Action::StartDownload) {
                facts.tapAction = Action::RetryDownload;
            }
            facts.badgeAction = facts.tapAction;
            break;
        }
    }
    // This switches on the chosen status, not on the download status, so a locked book shows the
    // needs-internet text whatever its download state.
    switch (facts.status) {
    case Kind::NeedsInternet:
        facts.statusText = texts->text(QStringLiteral("bookNeedsInternet"));
        break;
    case Kind::Download:
        facts.statusText = texts->text(QStringLiteral("bookDownload"));
        break;
    case Kind::Downloading:
        facts.statusText = texts->text(QStringLiteral("bookDownloading"));
        break;
    case Kind::Downloaded:
        facts.statusText = texts->text(QStringLiteral("bookDownloaded"));
        break;
    case Kind::Failed:
        facts.statusText = texts->text(QStringLiteral("bookFailedRetry"));
        break;
    case Kind::Unavailable:
        facts.statusText = texts->text(QStringLiteral("bookContentUnavailable"));
        break;
    }
    return facts;
}

BookCardStatus::Action BookCardFacts::openActionFor(const BookEntity& book) {
    return book.hasNoUsableContent() ? BookCardStatus::Action::ShowUnavailable
                                     : BookCardStatus::Action::OpenReader;
}

// Order matters: a book marked contentUnavailable gets the dialog even when it has a package or
// remote content.
BookCardStatus::Action BookCardFacts::downloadActionFor(const BookEntity& book) {
    if (book.contentUnavailable) {
        return BookCardStatus::Action::ShowUnavailable;
    }
    if (book.hasDownloadablePackage()) {
        return BookCardStatus::Action::StartDownload;
    }
    if (book.hasRemoteContent()) {
        return BookCardStatus::Action::OpenReader;
    }
    return BookCardStatus::Action::ShowUnavailable;
}

// Only a book present in both lists that goes from usable to unusable counts. A book new in
// `after`, or one already unavailable before, returns false. If `before` repeats an id, the last
// entry wins.
bool BookCardFacts::turnedUnavailable(const QList<BookEntity>& before,
                                      const QList<BookEntity>& after) {
    QHash<QString, bool> wasUnavailable;
    wasUnavailable.reserve(before.size());
    for (const BookEntity& book : before) {
        wasUnavailable.insert(book.id, book.contentUnavailable);
    }
    for (const BookEntity& book : after) {
        const auto was = wasUnavailable.constFind(book.id);
        if (book.contentUnavailable && was != wasUnavailable.constEnd() && !*was) {
            return true;
        }
    }
    return false;
}

// The byte counts are passed as double for QML. A missing cover URL becomes an empty string.
QVariantMap bookForQml(const BookEntity& book) {
    return {
        {QStringLiteral("id"), book.id},
        {QStringLiteral("title"), book.title},
        {QStringLiteral("author"), book.author},
        {QStringLiteral("coverColor"), QColor::fromRgba(book.coverColor)},
        {QStringLiteral("hasCoverImage"), book.hasCoverImage()},
        {QStringLiteral("coverUrl"), book.coverUrl.value_or(QString())},
        {QStringLiteral("stage"), bookDownloadStageName(book.downloadStage)},
        {QStringLiteral("progress"), book.downloadProgress},
        {QStringLiteral("downloadedBytes"), double(book.downloadedBytes)},
        {QStringLiteral("totalBytes"), double(book.totalBytes)},
        {QStringLiteral("fileSizeMb"), book.fileSizeMb},
    };
}
