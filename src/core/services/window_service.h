#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;

// Window control for the reader: fullscreen mode of the application window, and handing a web
// address or a file to the operating system.
class WindowService {
public:
    virtual ~WindowService() = default;

    // On desktop systems switches the application window's fullscreen mode; elsewhere nothing.
    virtual QCoro::Task<> setFullScreen(bool fullScreen);
    // Whether the application window is in fullscreen mode now.
    [[nodiscard]] virtual bool isFullScreen() const;
    // Calls `onChange` each time the application window enters or leaves fullscreen, by any
    // means, until the connection or `context` ends. No window yet: an invalid connection.
    virtual QMetaObject::Connection watchFullScreen(QObject* context,
                                                    std::function<void(bool)> onChange);

    // Hands an address to the system's default handler, never through a shell. Only what
    // ExternalUrl accepts goes: a web address, or a file address naming exactly
    // `ownLocalFile` (a file the application installed and built the address from itself).
    // Everything else is refused; failures are swallowed.
    virtual QCoro::Task<> openExternally(QString url, QString ownLocalFile = {});
};
