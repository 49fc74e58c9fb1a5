#pragma once

#include "core/entities/book_entity.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The books the library grid shows, as a list model: a change to one book (download progress,
// status) updates that row alone, so the grid keeps its cards and their animations; only a
// different list of books (load, search, tag, sort) resets it.
class LibraryBooksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the library's state holder")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        BookRole = Qt::UserRole + 1, // the book as QML reads it
        BookIdRole,
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_books.size()); }

    void setBooks(const QList<BookEntity>& books);

Q_SIGNALS:
    void countChanged();
    // A book already shown turned to having no usable content.
    void bookTurnedUnavailable();

private:
    QList<BookEntity> m_books;
};
