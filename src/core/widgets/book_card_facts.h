#pragma once

#include "core/entities/book_entity.h"
#include "core/localization/supported_locale.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

// What a book card tells and does, named from QML as BookCardStatus.Downloaded and so on.
namespace BookCardStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(BookCardStatus)

enum class Kind {
    Download,      // not downloaded: the badge offers the download
    Downloading,   // running: progress over the card
    Downloaded,    // installed: a tap opens it, the corner offers removal
    Failed,        // the last download failed: the badge offers a retry
    Unavailable,   // failed because the book has no usable content
    NeedsInternet, // locked: offline and not downloaded
};
Q_ENUM_NS(Kind)

// What a tap on a card (or its badge) asks of the screen.
enum class Action {
    NoAction,        // nothing (a locked card, a running download)
    OpenReader,      // push the reader for the book
    StartDownload,   // start the download
    RetryDownload,   // start the failed download again
    ShowUnavailable, // the no-content dialog
};
Q_ENUM_NS(Action)

} // namespace BookCardStatus

// Everything a card decides about one book, in the interface language; the card only draws it.
struct BookCardFacts {
    Q_GADGET
    QML_VALUE_TYPE(bookCardFacts)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(BookCardStatus::Kind status MEMBER status CONSTANT)
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
    Q_PROPERTY(bool locked MEMBER locked CONSTANT)
    Q_PROPERTY(BookCardStatus::Action tapAction MEMBER tapAction CONSTANT)
    Q_PROPERTY(BookCardStatus::Action badgeAction MEMBER badgeAction CONSTANT)
    Q_PROPERTY(bool removable MEMBER removable CONSTANT)
    Q_PROPERTY(bool downloading MEMBER downloading CONSTANT)
    Q_PROPERTY(QString stageText MEMBER stageText CONSTANT)
public:
    QString title;
    BookCardStatus::Kind status = BookCardStatus::Kind::Download;
    QString statusText;
    bool locked = false;
    BookCardStatus::Action tapAction = BookCardStatus::Action::NoAction;
    BookCardStatus::Action badgeAction = BookCardStatus::Action::NoAction;
    bool removable = false;
    bool downloading = false;
    // While downloading: "Downloading", "Verifying" or "Extracting".
    QString stageText;

    struct Options {
        // The screen cannot download right now; a downloaded book is never locked.
        bool lockNotDownloaded = false;
        // A failed book offers a retry; otherwise a new download.
        bool canRetry = true;
        // A downloaded book offers its removal.
        bool canRemove = false;
    };

    [[nodiscard]] static BookCardFacts of(const BookEntity& book, SupportedLocale locale,
                                          Options options);
    // Opening: the reader, or the no-content dialog for a book without usable content.
    [[nodiscard]] static BookCardStatus::Action openActionFor(const BookEntity& book);
    // Downloading: the package when there is one, else the online reader, else the dialog.
    [[nodiscard]] static BookCardStatus::Action downloadActionFor(const BookEntity& book);
    // True when a book listed in both turned to having no usable content: the one moment the
    // screen explains it with its dialog.
    [[nodiscard]] static bool turnedUnavailable(const QList<BookEntity>& before,
                                                const QList<BookEntity>& after);

    bool operator==(const BookCardFacts&) const = default;
};

// The book's own fields as QML draws them (cover, author, download progress and stage).
[[nodiscard]] QVariantMap bookForQml(const BookEntity& book);
