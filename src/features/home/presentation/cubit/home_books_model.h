#pragma once

#include "core/entities/book_entity.h"
#include "core/localization/supported_locale.h"
#include "features/home/presentation/cubit/home_status.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// One list of books of the home screen (the row, continue reading, recent downloads) with
// everything a card shows and does decided here, in the interface language. A change to one book
// updates its row alone, so cards keep their reveal and progress animations; a different list of
// books resets the model.
class HomeBooksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by HomeCubitHost")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        BookIdRole = Qt::UserRole + 1, // QString: the book's id
        BookRole,                      // QVariantMap: the book as the shared BookCard reads it
        TitleRole,                     // "bookTitle", QString: the title in the interface language
        PageLabelRole,                 // QString: where the reader stopped, or "" when unknown
        SizeTextRole,                  // QString: the installed size ("12 MB", "1.5 GB")
        LockedRole,                    // bool: offline and not downloaded, so dimmed and inert
        OpenActionRole,                // HomeStatus::BookAction of a tap that opens the book
        DownloadActionRole,            // HomeStatus::BookAction of the download and retry requests
        CardRole,                      // BookCardFacts: what the shared book card tells and does
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_books.size()); }

    void setBooks(const QList<BookEntity>& books);
    void setLocale(SupportedLocale locale);
    // Locks the cards of books that are not downloaded (the connection is lost).
    void setLockNotDownloaded(bool lock);

    // The reader stores "Page 7 of 120"; shown in the interface language. Any other label is
    // shown as it is.
    [[nodiscard]] static QString pageLabelFor(const BookEntity& book, SupportedLocale locale);
    [[nodiscard]] static QString sizeTextFor(const BookEntity& book, SupportedLocale locale);

Q_SIGNALS:
    void countChanged();
    // A book already shown turned to having no usable content.
    void bookTurnedUnavailable();

private:
    void refreshAll(const QList<int>& roles);

    QList<BookEntity> m_books;
    SupportedLocale m_locale = SupportedLocale::en;
    bool m_lockNotDownloaded = false;
};
