#pragma once

#include <QMetaType>
#include <QString>

enum class BookVersionUpdateKind {
    updating,    // the installed copy is being replaced by the new version
    unavailable, // a new version exists but cannot be fetched; the installed copy stays
};

// A notice about an installed book whose content version changed on the server.
struct BookVersionUpdateEvent {
    BookVersionUpdateKind kind = BookVersionUpdateKind::updating;
    // The book's own title field, not the language-dependent display title.
    QString title;

    [[nodiscard]] static BookVersionUpdateEvent updating(QString title) {
        return {BookVersionUpdateKind::updating, std::move(title)};
    }
    [[nodiscard]] static BookVersionUpdateEvent unavailable(QString title) {
        return {BookVersionUpdateKind::unavailable, std::move(title)};
    }

    bool operator==(const BookVersionUpdateEvent&) const = default;
};

Q_DECLARE_METATYPE(BookVersionUpdateEvent)
