/*
 * Maps the application's Qt logging category names to short tags and prefixes log lines with them.
 * The areas table and the Q_LOGGING_CATEGORY definitions must use the same category names; a
 * category defined without a table entry is logged untagged. logTagFor searches the table in
 * order, and taggedLogLine builds the final line from its result.
 */
#include "core/utils/log_categories.h"

#include <array>
#include <cstring>

namespace {

struct Area {
    const char* category;
    const char* tag;
};

// Category name and tag pairs; the lookup scans this list linearly.
constexpr std::array areas{
    Area{"tallowmere.downloads", "BookDownload"},
    Area{"tallowmere.archive", "BookArchive"},
    Area{"tallowmere.bookversion", "BookVersion"},
    Area{"tallowmere.library", "Library"},
    Area{"tallowmere.reader", "Reader"},
    Area{"tallowmere.readerwebview", "ReaderWebView"},
    Area{"tallowmere.connectivity", "Connectivity"},
    Area{"tallowmere.session", "Session"},
    Area{"tallowmere.storage", "LocalStorage"},
    Area{"tallowmere.kit", "Kit"},
    Area{"tallowmere.l10n", "L10n"},
    Area{"tallowmere.locale", "LocaleFormatting"},
};

} // namespace

Q_LOGGING_CATEGORY(lcDownloads, "tallowmere.downloads")
Q_LOGGING_CATEGORY(lcArchive, "tallowmere.archive")
Q_LOGGING_CATEGORY(lcBookVersion, "tallowmere.bookversion")
Q_LOGGING_CATEGORY(lcLibrary, "tallowmere.library")
Q_LOGGING_CATEGORY(lcReader, "tallowmere.reader")
Q_LOGGING_CATEGORY(lcReaderWebView, "tallowmere.readerwebview")
Q_LOGGING_CATEGORY(lcConnectivity, "tallowmere.connectivity")
Q_LOGGING_CATEGORY(lcSession, "tallowmere.session")
Q_LOGGING_CATEGORY(lcStorage, "tallowmere.storage")
Q_LOGGING_CATEGORY(lcKit, "tallowmere.kit")
Q_LOGGING_CATEGORY(lcL10n, "tallowmere.l10n")
Q_LOGGING_CATEGORY(lcLocale, "tallowmere.locale")

QString logTagFor(const char* category) {
    // Messages can arrive without a category, for example from a default context.
    if (category == nullptr) {
        return {};
    }
    for (const Area& area : areas) {
        // strcmp compares contents, so a match does not depend on both sides pointing at the same
        // literal.
        if (std::strcmp(area.category, category) == 0) {
            return QString::fromLatin1(area.tag);
        }
    }
    // Qt's own categories such as "default" get no tag.
    return {};
}

QString taggedLogLine(const char* category, const QString& message) {
    const QString tag = logTagFor(category);
    // Category "tallowmere.reader" with "opened" gives "[Reader] opened"; an unknown category
    // leaves the message as it is.
    return tag.isEmpty() ? message : QLatin1Char('[') + tag + QStringLiteral("] ") + message;
}
