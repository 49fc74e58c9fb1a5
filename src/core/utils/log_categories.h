#pragma once

#include <QLoggingCategory>
#include <QString>

// One logging category per area. The diagnostic log writes each category's lines with the
// area's tag ("[BookDownload] started …"), so the messages themselves carry no tag.
Q_DECLARE_LOGGING_CATEGORY(lcDownloads)     // "[BookDownload]"
Q_DECLARE_LOGGING_CATEGORY(lcArchive)       // "[BookArchive]"
Q_DECLARE_LOGGING_CATEGORY(lcBookVersion)   // "[BookVersion]"
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)       // "[Library]"
Q_DECLARE_LOGGING_CATEGORY(lcReader)        // "[Reader]"
Q_DECLARE_LOGGING_CATEGORY(lcReaderWebView) // "[ReaderWebView]"
Q_DECLARE_LOGGING_CATEGORY(lcConnectivity)  // "[Connectivity]"
Q_DECLARE_LOGGING_CATEGORY(lcSession)       // "[Session]"
Q_DECLARE_LOGGING_CATEGORY(lcStorage)       // "[LocalStorage]"
Q_DECLARE_LOGGING_CATEGORY(lcKit)           // "[Kit]"
Q_DECLARE_LOGGING_CATEGORY(lcL10n)          // "[L10n]"
Q_DECLARE_LOGGING_CATEGORY(lcLocale)        // "[LocaleFormatting]"

// The tag written before a line of the given category ("BookDownload" for
// "tallowmere.downloads"); empty for categories that are not the application's.
[[nodiscard]] QString logTagFor(const char* category);

// The line as the diagnostic log writes it: "[Tag] message" for the application's categories.
[[nodiscard]] QString taggedLogLine(const char* category, const QString& message);
