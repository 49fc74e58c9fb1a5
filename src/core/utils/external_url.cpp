/*
 * parseWeb is the single gate for web addresses: it trims, parses strictly and lets through only
 * absolute http or https with a host and no user info. isValid and sanitized are thin wrappers
 * over it, and isSecureDownload narrows its result further. isOwnLocalFile and loggable parse on
 * their own, for file addresses and log output.
 */
#include "core/utils/external_url.h"

#include <QDir>
#include <QHostAddress>

std::optional<QUrl> ExternalUrl::parseWeb(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // StrictMode rejects malformed characters instead of correcting them.
    QUrl url(trimmed, QUrl::StrictMode);
    // A text without a scheme, such as "example.com/page", is relative and refused.
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    if (url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

bool ExternalUrl::isValid(const QString& text) {
    return parseWeb(text).has_value();
}

std::optional<QString> ExternalUrl::sanitized(const QString& text) {
    if (!isValid(text)) {
        return std::nullopt;
    }
    // The trimmed original text is returned, not the re-encoded form of the parsed address.
    return text.trimmed();
}

bool ExternalUrl::isSecureDownload(const QString& text) {
    const auto url = parseWeb(text);
    if (!url) {
        return false;
    }
    if (url->scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QString host = url->host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool ExternalUrl::isOwnLocalFile(const QString& text, const QString& expectedLocalFile) {
    if (expectedLocalFile.isEmpty() || !QDir::isAbsolutePath(expectedLocalFile)) {
        return false;
    }
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A non-empty host would mean a file on another machine's share.
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) {
        return false;
    }
    // cleanPath makes "/a/./b" equal "/a/b"; the comparison is case-sensitive.
    return QDir::cleanPath(url.toLocalFile()) == QDir::cleanPath(expectedLocalFile);
}

QString ExternalUrl::loggable(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return QStringLiteral("<invalid address>");
    }
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}
