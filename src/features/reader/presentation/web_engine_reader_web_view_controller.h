#pragma once

#include "reader_content_policy.h"
#include "reader_page_log.h"
#include "reader_web_engine.h"
#include "reader_web_view_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

class QQuickItem;

// What the web engine reports when it cannot make a view: a code and a text.
class ReaderWebViewPlatformError : public std::runtime_error {
public:
    ReaderWebViewPlatformError(QString code, QString message);
    QString code;
    QString message;
};

// The one object a page sees over the web channel: the host side of window.chrome.webview.
class ReaderHostChannel : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString&)> onPost;
    std::function<void(const QString&)> onInvalid;

    // window.chrome.webview.postMessage(value): the value as JSON text.
    Q_INVOKABLE void post(const QString& json) {
        if (onPost) {
            onPost(json);
        }
    }
    // A value the page could not turn into JSON.
    Q_INVOKABLE void postInvalid(const QString& error) {
        if (onInvalid) {
            onInvalid(error);
        }
    }

Q_SIGNALS:
    // Delivered to the page's "message" listeners as event.data.
    void hostMessage(const QString& json);
};

// Calls from the view's QML surface into its controller; not visible to pages.
class ReaderSurfaceHooks : public QObject {
    Q_OBJECT
public:
    std::function<void(int, const QString&, int)> onLoading;
    std::function<void(const QUrl&)> onUrl;
    std::function<bool(const QUrl&, bool, int)> onNavigation;
    std::function<void(const QUrl&, bool)> onNewWindow;
    std::function<void(int, const QString&, int, const QString&)> onConsole;
    std::function<void(int, int)> onRenderGone;

    // True while one of the view's handlers is calling in: the view is on the stack then.
    [[nodiscard]] bool isInsideCall() const { return m_depth > 0; }

    Q_INVOKABLE void loadingChanged(int status, const QString& errorString, int errorCode) {
        const Call call(this);
        if (onLoading) {
            onLoading(status, errorString, errorCode);
        }
    }
    Q_INVOKABLE void urlChanged(const QUrl& url) {
        const Call call(this);
        if (onUrl) {
            onUrl(url);
        }
    }
    Q_INVOKABLE bool allowNavigation(const QUrl& url, bool mainFrame, int type) {
        const Call call(this);
        return onNavigation ? onNavigation(url, mainFrame, type) : false;
    }
    Q_INVOKABLE void newWindowRequested(const QUrl& url, bool userInitiated) {
        const Call call(this);
        if (onNewWindow) {
            onNewWindow(url, userInitiated);
        }
    }
    Q_INVOKABLE void consoleMessage(int level, const QString& message, int line,
                                    const QString& source) {
        const Call call(this);
        if (onConsole) {
            onConsole(level, message, line, source);
        }
    }
    Q_INVOKABLE void renderProcessTerminated(int status, int exitCode) {
        const Call call(this);
        if (onRenderGone) {
            onRenderGone(status, exitCode);
        }
    }
    Q_INVOKABLE void scriptDone(int id) {
        const Call call(this);
        Q_EMIT scriptFinished(id);
    }

Q_SIGNALS:
    void scriptFinished(int id);

private:
    class Call {
    public:
        explicit Call(ReaderSurfaceHooks* hooks)
            : m_hooks(hooks) {
            ++m_hooks->m_depth;
        }
        ~Call() {
            if (m_hooks) {
                --m_hooks->m_depth;
            }
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        QPointer<ReaderSurfaceHooks> m_hooks;
    };
    int m_depth = 0;
};

// The reader's web view on Qt WebEngine: one off-the-record profile per controller, the host
// channel and diagnostics scripts in every document, and the content policy on every request
// and navigation.
class WebEngineReaderWebViewController : public ReaderWebViewController {
    Q_OBJECT
public:
    // The engine facts initialize relies on; tests replace them.
    struct Platform {
        // The engine's version, or nothing/"" when it is not installed; may throw.
        std::function<std::optional<QString>()> runtimeVersion;
        // Throws ReaderWebViewPlatformError when no view can be made here.
        std::function<void()> checkCreation;
        // Opens a web address outside the application.
        std::function<void(const QUrl&)> openExternal;
        // The engine's library, loaded on first use; null when it cannot be.
        std::function<ReaderWebEngine*()> engine;
    };
    [[nodiscard]] static Platform systemPlatform();

    explicit WebEngineReaderWebViewController(QObject* parent = nullptr);
    explicit WebEngineReaderWebViewController(Platform platform, QObject* parent = nullptr);
    ~WebEngineReaderWebViewController() override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> loadLocalFile(QString path, QString bookFolder) override;
    QCoro::Task<> loadUrl(QString url) override;
    QCoro::Task<> executeScript(QString script) override;
    QCoro::Task<> setZoomFactor(double factor) override;
    void buildView(QQuickItem* container) override;
    QCoro::Task<> dispose() override;

    // Sends a value to the page's "message" listeners.
    void postMessageToPage(const QString& json);
    [[nodiscard]] QQuickItem* view() const { return m_view; }
    [[nodiscard]] bool isInitialized() const { return m_initialized; }

    // Log form of a URL: without query and fragment when it has a scheme.
    [[nodiscard]] static QString safeUrl(const QString& text);
    // The file URI of a path (C:\Books\7\index.html -> file:///C:/Books/7/index.html).
    [[nodiscard]] static QUrl fileUrlForPath(const QString& path);

private:
    void navigate(const QUrl& url);
    void publishLoadState(ReaderWebViewLoadState state);
    void handlePagePost(const QString& json);
    bool allowNavigation(const QUrl& url, bool mainFrame, int type);

    Platform m_platform;
    QPointer<QObject> m_profile;
    QPointer<ReaderHostChannel> m_channel;
    QPointer<ReaderSurfaceHooks> m_hooks;
    QPointer<QQuickItem> m_view;
    // Shared with the profile's request filter, which may be asked while a new book is set.
    std::shared_ptr<ReaderContentPolicy> m_policy = std::make_shared<ReaderContentPolicy>();
    // Shared with the request filter: one budget for everything a page makes us log.
    std::shared_ptr<ReaderPageLog> m_pageLog = std::make_shared<ReaderPageLog>();
    bool m_localContent = false;
    // A document has completed loading; until then a refused navigation ends the opening.
    bool m_loaded = false;
    QUrl m_target;
    double m_zoom = 1.0;
    int m_nextScriptId = 0;
    bool m_initialized = false;
    bool m_closed = false;
};
