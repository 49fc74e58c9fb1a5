#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Window control for the reader: fullscreen mode of the application window, and handing a web
// address or a file to the operating system.
class WindowService {
public:
    virtual ~WindowService() = default;

    // On desktop systems switches the application window's fullscreen mode; elsewhere nothing.
    virtual QCoro::Task<> setFullScreen(bool fullScreen);
    // Hands an http(s) or file URL to the system's default handler, never through a shell.
    // Other schemes are refused; failures are swallowed.
    virtual QCoro::Task<> openExternally(QString url);

    // Whether openExternally hands this URL over.
    [[nodiscard]] static bool isOpenableUrl(const QString& url);
};
