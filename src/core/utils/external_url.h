#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The one check for every address the application hands to the operating system. Addresses
// come from the server or from a book, so only web pages are let through: another
// application's protocol (javascript:, custom schemes) or a file on a share could run code.
class ExternalUrl {
public:
    // http or https, with a host and without user name or password.
    [[nodiscard]] static bool isValid(const QString& text);
    // The trimmed text when valid, otherwise nothing.
    [[nodiscard]] static std::optional<QString> sanitized(const QString& text);

    // Stricter form for links whose target gets installed (the update link): https, or plain
    // http only to this machine, so the download cannot be swapped in transit.
    [[nodiscard]] static bool isSecureDownload(const QString& text);

    // A local file address the application built itself: accepted only when it names exactly
    // `expectedLocalFile` (an absolute path of a file the application installed).
    [[nodiscard]] static bool isOwnLocalFile(const QString& text, const QString& expectedLocalFile);

    // The form that is safe to write to the log: scheme, host, port and path only.
    [[nodiscard]] static QString loggable(const QString& text);

private:
    [[nodiscard]] static std::optional<QUrl> parseWeb(const QString& text);
};
