#include "features/home/presentation/cubit/home_books_model.h"

#include "core/localization/app_localizations.h"
#include "core/localization/locale_formatting.h"
#include "features/library/presentation/cubit/library_state.h"

#include <QRegularExpression>

int HomeBooksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_books.size());
}

QVariant HomeBooksModel::data(const QModelIndex& index, int role) const {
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
        return m_lockNotDownloaded && book.downloadStatus != BookDownloadStatus::downloaded;
    case OpenActionRole:
        // Numbers, as QML compares them with HomeStatus.OpenReader and the rest.
        return int(data(index, LockedRole).toBool() ? HomeStatus::BookAction::NoAction
                                                    : openActionFor(book));
    case DownloadActionRole:
        return int(data(index, LockedRole).toBool() ? HomeStatus::BookAction::NoAction
                                                    : downloadActionFor(book));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeBooksModel::roleNames() const {
    return {{BookIdRole, "bookId"},         {BookRole, "book"},
            {TitleRole, "bookTitle"},       {PageLabelRole, "pageLabel"},
            {SizeTextRole, "sizeText"},     {LockedRole, "locked"},
            {OpenActionRole, "openAction"}, {DownloadActionRole, "downloadAction"}};
}

void HomeBooksModel::setBooks(const QList<BookEntity>& books) {
    bool sameRows = books.size() == m_books.size();
    for (qsizetype row = 0; sameRows && row < books.size(); ++row) {
        sameRows = books.at(row).id == m_books.at(row).id;
    }
    if (!sameRows) {
        const qsizetype before = m_books.size();
        beginResetModel();
        m_books = books;
        endResetModel();
        if (before != m_books.size()) {
            Q_EMIT countChanged();
        }
        return;
    }
    for (qsizetype row = 0; row < books.size(); ++row) {
        if (!(books.at(row) == m_books.at(row))) {
            m_books[row] = books.at(row);
            const QModelIndex at = index(int(row));
            Q_EMIT dataChanged(at, at);
        }
    }
}

void HomeBooksModel::setLocale(SupportedLocale locale) {
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    refreshAll({TitleRole, PageLabelRole, SizeTextRole});
}

void HomeBooksModel::setLockNotDownloaded(bool lock) {
    if (lock == m_lockNotDownloaded) {
        return;
    }
    m_lockNotDownloaded = lock;
    refreshAll({LockedRole, OpenActionRole, DownloadActionRole});
}

void HomeBooksModel::refreshAll(const QList<int>& roles) {
    if (m_books.isEmpty()) {
        return;
    }
    Q_EMIT dataChanged(index(0), index(int(m_books.size()) - 1), roles);
}

HomeStatus::BookAction HomeBooksModel::openActionFor(const BookEntity& book) {
    return book.hasNoUsableContent() ? HomeStatus::BookAction::ShowUnavailable
                                     : HomeStatus::BookAction::OpenReader;
}

HomeStatus::BookAction HomeBooksModel::downloadActionFor(const BookEntity& book) {
    if (book.contentUnavailable) {
        return HomeStatus::BookAction::ShowUnavailable;
    }
    if (book.hasDownloadablePackage()) {
        return HomeStatus::BookAction::StartDownload;
    }
    if (book.hasRemoteContent()) {
        return HomeStatus::BookAction::OpenReader;
    }
    return HomeStatus::BookAction::ShowUnavailable;
}

QString HomeBooksModel::pageLabelFor(const BookEntity& book, SupportedLocale locale) {
    if (!book.lastPageLabel || book.lastPageLabel->trimmed().isEmpty()) {
        return {};
    }
    static const QRegularExpression readerLabel(QStringLiteral("^Page (\\d+) of (\\d+)$"));
    const QString label = book.lastPageLabel->trimmed();
    const QRegularExpressionMatch match = readerLabel.match(label);
    if (!match.hasMatch()) {
        return label;
    }
    return AppLocalizations::forLocale(locale)
        ->text(QStringLiteral("homePageOfTotal"))
        .replace(QStringLiteral("{page}"), match.captured(1))
        .replace(QStringLiteral("{total}"), match.captured(2));
}

QString HomeBooksModel::sizeTextFor(const BookEntity& book, SupportedLocale locale) {
    if (book.totalBytes >= 1) {
        return LocaleFormatting::fileSize(book.totalBytes, locale);
    }
    return QString::number(book.fileSizeMb) +
           AppLocalizations::forLocale(locale)->text(QStringLiteral("homeSizeUnitMb"));
}
