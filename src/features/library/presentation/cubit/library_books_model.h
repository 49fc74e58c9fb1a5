#pragma once

#include "core/entities/book_entity.h"
#include "core/localization/supported_locale.h"
#include "core/widgets/book_card_facts.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The books the library grid shows, as a list model: a change to one book (download progress,
// status) updates that row alone, so the grid keeps its cards and their animations; only a
// different list of books (load, search, tag, sort) resets it. What each card tells and does is
// decided here, in the interface language set with setLocale.
class LibraryBooksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the library's state holder")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        BookIdRole = Qt::UserRole + 1, // "bookId", QString: the book's id
        BookRole,                      // "book", QVariantMap: what the card draws (bookForQml)
        CardRole,                      // "card", BookCardFacts: what the card tells and does
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_books.size()); }
    // One row's "book" and "card" values, for views that lay out rows of cards themselves (and
    // undefined past the end): they follow dataChanged and modelReset to know when to ask again.
    Q_INVOKABLE [[nodiscard]] QVariant bookAt(int row) const;
    Q_INVOKABLE [[nodiscard]] QVariant cardAt(int row) const;

    void setBooks(const QList<BookEntity>& books);
    void setLocale(SupportedLocale locale);

Q_SIGNALS:
    void countChanged();
    // A book already shown turned to having no usable content.
    void bookTurnedUnavailable();

private:
    QList<BookEntity> m_books;
    SupportedLocale m_locale = SupportedLocale::en;
};
