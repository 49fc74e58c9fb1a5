/*
 * Serves a list of BookEntity values to QML as list-model rows. Each role's value is computed when
 * it is read, from the current locale and lock flag. setBooks chooses between a full reset, when
 * the ids or their order differ, and per-row dataChanged, when only the contents of books differ.
 * setLocale and setLockNotDownloaded leave the rows alone but announce again, across all rows, the
 * roles that depend on them. The two static helpers format the page label and the size text and
 * need no model instance.
 */
#include "features/home/presentation/cubit/home_books_model.h"

#include "core/localization/app_localizations.h"
#include "core/localization/locale_formatting.h"
#include "core/widgets/book_card_facts.h"

#include <QRegularExpression>

int HomeBooksModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_books.size());
}

QVariant HomeBooksModel::data(const QModelIndex& index, int role) const {
    // An invalid or out-of-range index yields an empty QVariant.
    if (!index.isValid() || index.row() >= m_books.size()) {
        return {};
    }
    const BookEntity& book = m_books.at(index.row());
    switch (role) {
    case BookIdRole:
        return book.id;
    case BookRole:
        return bookForQml(book);
    case TitleRole:
        return book.displayTitle(SupportedLocales::name(m_locale));
    case PageLabelRole:
        return pageLabelFor(book, m_locale);
    case SizeTextRole:
        return sizeTextFor(book, m_locale);
    case LockedRole:
        // Locked only while locking is on and the book is not fully downloaded, so a downloading
        // or failed book is locked too.
        return m_lockNotDownloaded && book.downloadStatus != BookDownloadStatus::downloaded;
    case OpenActionRole:
        // Numbers, as QML compares them with HomeStatus.OpenReader and the rest.
        return int(data(index, LockedRole).toBool() ? HomeStatus::BookAction::NoAction
                                                    : BookCardFacts::openActionFor(book));
    // Goes through LockedRole so the lock rule lives in one place; a locked card offers neither
    // opening nor downloading.
    case DownloadActionRole:
        return int(data(index, LockedRole).toBool() ? HomeStatus::BookAction::NoAction
                                                    : BookCardFacts::downloadActionFor(book));
    case CardRole:
        // A failed download is offered again as a new one: home has no retry of its own.
        return QVariant::fromValue(BookCardFacts::of(
            book, m_locale,
            {.lockNotDownloaded = m_lockNotDownloaded, .canRetry = false, .canRemove = false}));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeBooksModel::roleNames() const {
    return {{BookIdRole, "bookId"},
            {BookRole, "book"},
            {TitleRole, "bookTitle"},
            {PageLabelRole, "pageLabel"},
            {SizeTextRole, "sizeText"},
            {LockedRole, "locked"},
            {OpenActionRole, "openAction"},
            {DownloadActionRole, "downloadAction"},
            {CardRole, "card"}};
}

void HomeBooksModel::setBooks(const QList<BookEntity>& books) {
    // The check runs before m_books is replaced, because it needs both the old list and the new
    // one.
    if (BookCardFacts::turnedUnavailable(m_books, books)) {
        // Told after the rows follow, so the dialog meets the card as it now is.
        QMetaObject::invokeMethod(this, &HomeBooksModel::bookTurnedUnavailable,
                                  Qt::QueuedConnection);
    }
    // Rows count as the same only when both lists hold the same ids in the same order; for
    // example, going from [a, b] to [b, a] resets the model.
    bool sameRows = books.size() == m_books.size();
    for (qsizetype row = 0; sameRows && row < books.size(); ++row) {
        sameRows = books.at(row).id == m_books.at(row).id;
    }
    if (!sameRows) {
        const qsizetype before = m_books.size();
        beginResetModel();
        m_books = books;
        endResetModel();
        // countChanged fires only when the size changes, so a reorder of equal length does not
        // emit it.
        if (before != m_books.size()) {
            Q_EMIT countChanged();
        }
        return;
    }
    // The ids are unchanged, so only rows whose book differs get dataChanged; no role list is
    // passed, so every role of those rows is read again.
    for (qsizetype row = 0; row < books.size(); ++row) {
        if (!(books.at(row) == m_books.at(row))) {
            m_books[row] = books.at(row);
            const QModelIndex at = index(int(row));
            Q_EMIT dataChanged(at, at);
        }
    }
}

void HomeBooksModel::setLocale(SupportedLocale locale) {
    // An unchanged locale emits nothing.
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    refreshAll({TitleRole, PageLabelRole, SizeTextRole, CardRole});
}

void HomeBooksModel::setLockNotDownloaded(bool lock) {
    if (lock == m_lockNotDownloaded) {
        return;
    }
    m_lockNotDownloaded = lock;
    refreshAll({LockedRole, OpenActionRole, DownloadActionRole, CardRole});
}

void HomeBooksModel::refreshAll(const QList<int>& roles) {
    // With no rows, index(0) would be invalid, so nothing is announced.
    if (m_books.isEmpty()) {
        return;
    }
    Q_EMIT dataChanged(index(0), index(int(m_books.size()) - 1), roles);
}

QString HomeBooksModel::pageLabelFor(const BookEntity& book, SupportedLocale locale) {
    if (!book.lastPageLabel || book.lastPageLabel->trimmed().isEmpty()) {
        return {};
    }
    // Compiled once and shared by all calls; it matches only the whole trimmed label, so "Page 7
    // of 120" captures 7 and 120.
    static const QRegularExpression readerLabel(QStringLiteral("^Page (\\d+) of (\\d+)$"));
    QString label = book.lastPageLabel->trimmed();
    const QRegularExpressionMatch match = readerLabel.match(label);
    if (!match.hasMatch()) {
        // A label the pattern does not match is returned trimmed but otherwise as stored.
        return label;
    }
    // The captured numbers fill the {page} and {total} placeholders of the localized template.
    return AppLocalizations::forLocale(locale)
        ->text(QStringLiteral("homePageOfTotal"))
        .replace(QStringLiteral("{page}"), match.captured(1))
        .replace(QStringLiteral("{total}"), match.captured(2));
}

QString HomeBooksModel::sizeTextFor(const BookEntity& book, SupportedLocale locale) {
    // A known byte count takes precedence; when totalBytes is zero or below, the fileSizeMb number
    // is shown with the localized MB unit.
    if (book.totalBytes >= 1) {
        return LocaleFormatting::fileSize(book.totalBytes, locale);
    }
    return QString::number(book.fileSizeMb) +
           AppLocalizations::forLocale(locale)->text(QStringLiteral("homeSizeUnitMb"));
}
