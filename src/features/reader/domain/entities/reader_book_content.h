#pragma once

#include "core/entities/book_entity.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

// One entry of a book's table of contents. No source of entries exists yet, so the list is
// always empty; a title and a page are what the contents sheet needs.
struct ReaderTocEntry {
    QString title;
    int page = 1;

    bool operator==(const ReaderTocEntry&) const = default;
};

// What the reader opens: the installed index page or the remote content, never both.
struct ReaderBookContent {
    BookEntity book;
    std::optional<QString> localPath;
    // The installed book's folder (local content only): its pages may read anything inside it.
    std::optional<QString> localFolder;
    std::optional<QString> remoteUrl;
    int totalPages = 1;
    QList<ReaderTocEntry> tableOfContents;
    int startPage = 1;

    [[nodiscard]] bool isRemote() const { return remoteUrl.has_value(); }
    bool operator==(const ReaderBookContent&) const = default;
};

// Not installed, and its remote content cannot be used now.
class BookNotDownloadedException : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override {
        return "BookNotDownloadedException";
    }
};

// Not installed, with neither remote content nor a package to download.
class BookContentUnavailableException : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override {
        return "BookContentUnavailableException";
    }
};
