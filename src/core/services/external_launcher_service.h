#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

// Hands web links to the operating system's default browser. Only addresses that pass the one
// link check (ExternalUrl::isValid) are handed over; everything else is refused at once.
class ExternalLauncherService {
public:
    // The operating system's open call; answers whether the system took the link.
    using PlatformOpen = std::function<bool(const QUrl&)>;

    // The default opens with the desktop's URL handler.
    explicit ExternalLauncherService(PlatformOpen open = {});
    virtual ~ExternalLauncherService() = default;

    // Whether the system opened the link; false for a link that fails the check or any error.
    [[nodiscard]] virtual QCoro::Task<bool> openExternalUrl(QString url) const;

private:
    PlatformOpen m_open;
};
