/*
 * Opens a link only after ExternalUrl::sanitized accepts it, then passes the cleaned text to the
 * platform call.
 */
#include "core/services/external_launcher_service.h"

#include "core/utils/external_url.h"

#include <QDesktopServices>

ExternalLauncherService::ExternalLauncherService(PlatformOpen open)
    : m_open(open ? std::move(open)
                  : PlatformOpen([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {}

QCoro::Task<bool> ExternalLauncherService::openExternalUrl(QString url) const {
    const std::optional<QString> link = ExternalUrl::sanitized(url);
    if (!link) {
        co_return false;
    }
    try {
        co_return m_open(QUrl(*link, QUrl::StrictMode));
    } catch (...) {
        co_return false;
    }
}
