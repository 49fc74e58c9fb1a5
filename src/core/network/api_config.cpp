/*
 * Checks the API base URL compiled into the build before any request uses it, logging a warning
 * and yielding an empty address when it is unusable.
 */
#include "core/network/api_config.h"

#include "core/build/build_info.h"
#include "core/utils/app_logger.h"

#include <QDebug>
#include <QHostAddress>
#include <QUrl>

namespace {

void warn(const QString& message) {
    AppLogger::w(message, QStringLiteral("NETWORK/config"));
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    // A host name other than localhost does not parse as an address, so it never counts as
    // loopback.
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString ApiConfig::baseUrl() {
    // Validated once, on the first call; later calls return the same text and log no new warning.
    static const QString value = validated(QString::fromUtf8(BuildInfo::apiBaseUrl()));
    return value;
}

QString ApiConfig::validated(const QString& raw) {
    // The returned value is this trimmed text, not raw.
    QString text = raw.trimmed();
    if (text.isEmpty()) {
        warn(QStringLiteral("API base URL is empty; the server address is not configured"));
        return {};
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Never echo a password that someone put into the address.
    const QString shown = url.isValid() ? url.toString(QUrl::RemoveUserInfo) : QStringLiteral("?");
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment()) {
        warn(QStringLiteral("API base URL is not a usable address: ") + shown);
        return {};
    }
    if (scheme == QLatin1String("https")) {
        return text;
    }
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host())) {
        return text;
    }
    warn(QStringLiteral("API base URL must use https (plain http only on loopback): ") + shown);
    return {};
}
