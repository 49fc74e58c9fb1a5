/*
 * Drives a reader web view built on a QML browser-engine surface. initialize() checks the injected
 * Platform for a runtime, a usable graphics setup and the loaded engine. It then makes an
 * off-the-record profile with the three page scripts and a request filter, plus a channel object
 * and a hooks object whose callbacks route page and surface events back into this controller.
 * buildView() creates the surface from those three objects. The load calls set the content policy
 * and the target URL, which is applied at once or when the view is built. Every outward signal is
 * queued and dropped once dispose() has run.
 */
#include "web_engine_reader_web_view_controller.h"

#include "core/utils/log_categories.h"

#include "reader_page_scripts.h"
#include "reader_web_engine_loader.h"

#include "core/utils/external_url.h"
#include "core/utils/json.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The QML surface created by buildView; it receives the hooks, bridge and profile as initial
// properties.
const QString surfaceSource =
    QStringLiteral("qrc:/qt/qml/Tallowmere/App/features/reader/presentation/ReaderWebSurface.qml");

// Loading statuses of the QML web view, in its order.
QString loadingStatusName(int status) {
    // Unknown values are named by number, for example 7 gives "status 7".
    switch (status) {
    case 0:
        return QStringLiteral("LoadStartedStatus");
    case 1:
        return QStringLiteral("LoadStoppedStatus");
    case 2:
        return QStringLiteral("LoadSucceededStatus");
    case 3:
        return QStringLiteral("LoadFailedStatus");
    default:
        return QStringLiteral("status %1").arg(status);
    }
}
// Match the numbering that loadingStatusName follows.
constexpr int loadSucceeded = 2;
constexpr int loadFailed = 3;

// Levels outside 0 to 2 are logged as their number, for example 5 gives "5".
QString consoleLevelName(int level) {
    switch (level) {
    case 0:
        return QStringLiteral("info");
    case 1:
        return QStringLiteral("warning");
    case 2:
        return QStringLiteral("error");
    default:
        return QString::number(level);
    }
}

void log(const QString& line) {
    qCInfo(lcReaderWebView).noquote() << line;
}

// An environment override wins. Otherwise the helper beside the executable is used, and failing
// that the Qt library-executables path, which is returned without checking that the file exists;
// the caller does that check.
QString helperProcessPath() {
    const QByteArray configured = qgetenv("QTWEBENGINEPROCESS_PATH");
    if (!configured.isEmpty()) {
        return QString::fromLocal8Bit(configured);
    }
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("QtWebEngineProcess.exe");
#else
    const QString name = QStringLiteral("QtWebEngineProcess");
#endif
    QString besideApp = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo::exists(besideApp)) {
        return besideApp;
    }
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QLatin1Char('/') + name;
}

} // namespace

// what() reads "code: message", for example "unsupported_platform: software rendering cannot show
// web content".
ReaderWebViewPlatformError::ReaderWebViewPlatformError(QString code, QString message)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString())
    , code(std::move(code))
    , message(std::move(message)) {}

// The runtime check loads the engine plugin as a side effect, so the first initialize() pays that
// cost.
WebEngineReaderWebViewController::Platform WebEngineReaderWebViewController::systemPlatform() {
    Platform platform;
    platform.runtimeVersion = []() -> std::optional<QString> {
        // The helper process is what actually renders; without it there is no engine.
        if (!QFileInfo::exists(helperProcessPath())) {
            return std::nullopt;
        }
        ReaderWebEngine* engine = ReaderWebEngineLoader::engine();
        return engine ? std::optional<QString>(engine->chromiumVersion()) : std::nullopt;
    };
    // The error code chooses the cause that initialize() reports: "unsupported_platform" becomes
    // unsupportedSystem and any other code becomes creationFailed.
    platform.checkCreation = [] {
        // The engine shares the scene graph's GL context, which must be set up before the
        // application object exists.
        if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
            throw ReaderWebViewPlatformError(
                QStringLiteral("not_initialized"),
                QStringLiteral("the web engine was not set up at start-up"));
        }
        if (QQuickWindow::graphicsApi() == QSGRendererInterface::Software) {
            throw ReaderWebViewPlatformError(
                QStringLiteral("unsupported_platform"),
                QStringLiteral("software rendering cannot show web content"));
        }
    };
    platform.openExternal = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    platform.engine = [] { return ReaderWebEngineLoader::engine(); };
    return platform;
}

WebEngineReaderWebViewController::WebEngineReaderWebViewController(QObject* parent)
    : WebEngineReaderWebViewController(systemPlatform(), parent) {}

WebEngineReaderWebViewController::WebEngineReaderWebViewController(Platform platform,
                                                                   QObject* parent)
    : ReaderWebViewController(parent)
    , m_platform(std::move(platform)) {}

// Deletes a view that dispose() did not remove; after dispose m_view is null and this does
// nothing.
WebEngineReaderWebViewController::~WebEngineReaderWebViewController() {
    delete m_view;
}

// Each failure throws before m_initialized is set, which keeps buildView() a no-op. The order
// matters: version, then creation check, then engine, profile, channel and hooks.
QCoro::Task<> WebEngineReaderWebViewController::initialize() {
    log(QStringLiteral("Initializing WebView2"));
    std::optional<QString> version;
    // An exception from the version check counts the same as a missing runtime.
    try {
        version = m_platform.runtimeVersion ? m_platform.runtimeVersion() : std::nullopt;
    } catch (const std::exception& error) {
        log(QStringLiteral("WebView2 version check failed: ") + QString::fromUtf8(error.what()));
        version.reset();
    }
    // An empty version string is treated as no runtime.
    if (!version || version->isEmpty()) {
        log(QStringLiteral("WebView2 Runtime is not installed"));
        throw ReaderWebViewUnavailableException(ReaderWebViewUnavailableCause::runtimeMissing);
    }
    log(QStringLiteral("WebView2 Runtime version: ") + *version);

    try {
        if (m_platform.checkCreation) {
            m_platform.checkCreation();
        }
    } catch (const ReaderWebViewPlatformError& error) {
        log(QStringLiteral("WebView2 creation failed: ") + error.code + QLatin1Char(' ') +
            error.message);
        // For example, code "not_initialized" gives creationFailed with the message
        // "not_initialized: the web engine was not set up at start-up".
        throw ReaderWebViewUnavailableException(
            error.code == QLatin1String("unsupported_platform")
                ? ReaderWebViewUnavailableCause::unsupportedSystem
                : ReaderWebViewUnavailableCause::creationFailed,
            error.code + QStringLiteral(": ") + error.message);
    }

    ReaderWebEngine* engine = m_platform.engine ? m_platform.engine() : nullptr;
    if (!engine) {
        log(QStringLiteral("WebView2 creation failed: the web engine could not be loaded"));
        throw ReaderWebViewUnavailableException(ReaderWebViewUnavailableCause::creationFailed,
                                                QStringLiteral("engine: not loaded"));
    }
    // Off the record: nothing a book does survives the reader. Every request passes the book's
    // content policy (files outside the book's folder, plain http off this machine and unknown
    // schemes are refused).
    m_profile = engine->createProfile(
        {{QStringLiteral("readerHostChannel"), ReaderPageScripts::hostChannel()},
         {QStringLiteral("readerDiagnostics"), ReaderPageScripts::diagnostics()},
         {QStringLiteral("readerPageKeys"), ReaderPageScripts::pageKeys()}},
        [policy = m_policy, pageLog = m_pageLog](const QUrl& url) {
            // The filter holds its own copy of m_policy and reads through it, so it checks
            // whatever policy a later load assigns through *m_policy.
            if (policy->allowsResource(url)) {
                return true;
            }
            pageLog->write(QStringLiteral("Blocked request: "), safeUrl(url.toString()));
            return false;
        },
        this);
    if (!m_profile) {
        log(QStringLiteral("WebView2 creation failed: the document scripts were refused"));
        throw ReaderWebViewUnavailableException(ReaderWebViewUnavailableCause::creationFailed,
                                                QStringLiteral("scripts: refused"));
    }

    // Page posts arrive as JSON text and go to handlePagePost; malformed ones only reach the page
    // log.
    m_channel = new ReaderHostChannel;
    m_channel->setParent(this);
    m_channel->onPost = [this](const QString& json) { handlePagePost(json); };
    m_channel->onInvalid = [log = m_pageLog](const QString& error) {
        log->write(QStringLiteral("Ignoring invalid page message: "), error);
    };

    m_hooks = new ReaderSurfaceHooks;
    m_hooks->setParent(this);
    m_hooks->onUrl = [log = m_pageLog](const QUrl& url) {
        log->write(QStringLiteral("URL changed: "), safeUrl(url.toString()));
    };
    // Only success and failure publish a state; start and stop statuses are logged. Success also
    // sets m_loaded, which changes how allowNavigation treats a refused main-frame navigation.
    m_hooks->onLoading = [this](int status, const QString& errorString, int errorCode) {
        log(QStringLiteral("Loading state: ") + loadingStatusName(status));
        if (status == loadSucceeded) {
            m_loaded = true;
            publishLoadState(ReaderWebViewLoadState::ready);
        } else if (status == loadFailed) {
            log(QStringLiteral("Navigation error: ") + errorString + QLatin1Char(' ') +
                QString::number(errorCode));
            publishLoadState(ReaderWebViewLoadState::error);
        }
    };
    // The return value decides whether the surface lets the navigation proceed.
    m_hooks->onNavigation = [this](const QUrl& url, bool mainFrame, int type) {
        return allowNavigation(url, mainFrame, type);
    };
    m_hooks->onNewWindow = [this](const QUrl& url, bool userInitiated) {
        // Pages never get a second window; a link meant for one goes to the browser.
        if (userInitiated && ExternalUrl::isValid(url.toString()) && m_platform.openExternal) {
            m_platform.openExternal(url);
        }
    };
    m_hooks->onConsole = [log = m_pageLog](int level, const QString& message, int line,
                                           const QString& source) {
        log->write(QStringLiteral("Console %1: ").arg(consoleLevelName(level)),
                   message + QStringLiteral(" (") + safeUrl(source) + QLatin1Char(':') +
                       QString::number(line) + QLatin1Char(')'));
    };
    // The status and exit code are logged as received.
    m_hooks->onRenderGone = [this](int status, int exitCode) {
        // A crashed or killed renderer leaves a blank view: the reader offers Retry.
        log(QStringLiteral("Page renderer ended: status %1, exit code %2")
                .arg(status)
                .arg(exitCode));
        publishLoadState(ReaderWebViewLoadState::error);
    };
    // Only reached when every step above succeeded; buildView checks this flag.
    m_initialized = true;
    log(QStringLiteral("WebView2 initialized"));
    co_return;
}

// For a local book, a file URL must pass allowsFile, and other schemes pass only in subframes
// through allowsResource; a data: URL in the main frame is therefore refused. For remote content,
// isSafeRemote admits main-frame and frame URLs alike. A refused main-frame link click with a
// valid external URL is handed to the system browser instead.
bool WebEngineReaderWebViewController::allowNavigation(const QUrl& url, bool mainFrame, int type) {
    bool allowed = false;
    if (m_localContent) {
        // A local book stays inside its folder; data/about documents only in frames.
        allowed = url.isLocalFile() ? m_policy->allowsFile(url)
                                    : (!mainFrame && m_policy->allowsResource(url));
    } else {
        allowed =
            ReaderContentPolicy::isSafeRemote(url) || (!mainFrame && m_policy->allowsResource(url));
    }
    if (allowed) {
        return true;
    }
    m_pageLog->write(QStringLiteral("Blocked navigation: "), safeUrl(url.toString()));
    constexpr int linkClicked = 0;
    if (mainFrame && type == linkClicked && ExternalUrl::isValid(url.toString()) &&
        m_platform.openExternal) {
        m_platform.openExternal(url);
    }
    if (mainFrame && !m_loaded) {
        // Nothing was shown yet and nothing will be: fail now, not at the load time-out.
        log(QStringLiteral("Navigation error: refused by the content policy"));
        publishLoadState(ReaderWebViewLoadState::error);
    }
    return false;
}

// The policy is replaced before the loading state and the navigation, so the very first request is
// already checked against this book's folder.
QCoro::Task<> WebEngineReaderWebViewController::loadLocalFile(QString path, QString bookFolder) {
    log(QStringLiteral("Loading local book: ") + safeUrl(path));
    m_localContent = true;
    *m_policy = ReaderContentPolicy::forLocalBook(path, bookFolder);
    publishLoadState(ReaderWebViewLoadState::loading);
    navigate(fileUrlForPath(path));
    co_return;
}

// A default policy for remote content; main-frame navigations are judged by isSafeRemote.
QCoro::Task<> WebEngineReaderWebViewController::loadUrl(QString url) {
    log(QStringLiteral("Loading remote book: ") + safeUrl(url));
    m_localContent = false;
    *m_policy = ReaderContentPolicy();
    publishLoadState(ReaderWebViewLoadState::loading);
    navigate(QUrl(url));
    co_return;
}

// m_target is kept so that buildView can apply it when the view does not exist yet.
void WebEngineReaderWebViewController::navigate(const QUrl& url) {
    m_target = url;
    if (m_view) {
        m_view->setProperty("url", url);
    }
}

// Each call gets a new id and waits for the scriptFinished that carries it. A completion with
// another id starts a new ten-second wait, so the total wait is not capped.
QCoro::Task<> WebEngineReaderWebViewController::executeScript(QString script) {
    if (!m_view || m_closed) {
        co_return;
    }
    const int id = ++m_nextScriptId;
    QPointer<ReaderSurfaceHooks> hooks = m_hooks;
    QMetaObject::invokeMethod(m_view, "runScript", Q_ARG(QVariant, id), Q_ARG(QVariant, script));
    // The page answers every script; a page that hangs must not hang the reader with it.
    while (hooks) {
        auto waiting =
            qCoro(hooks.data(), &ReaderSurfaceHooks::scriptFinished, std::chrono::seconds(10));
        // An empty result means the ten seconds passed without any completion, and the wait ends.
        const auto finished = co_await std::move(waiting);
        if (!finished || *finished == id) {
            break;
        }
    }
}

// The factor is kept so that buildView applies it to a view created later.
QCoro::Task<> WebEngineReaderWebViewController::setZoomFactor(double factor) {
    m_zoom = factor;
    if (m_view) {
        m_view->setProperty("zoomFactor", factor);
    }
    co_return;
}

// Returns early before initialize() has succeeded or after dispose(). A second call only moves the
// existing view to the new container.
void WebEngineReaderWebViewController::buildView(QQuickItem* container) {
    if (!container || !m_initialized || m_closed) {
        return;
    }
    if (m_view) {
        m_view->setParentItem(container);
        return;
    }
    QQmlEngine* engine = qmlEngine(container);
    if (!engine) {
        log(QStringLiteral("No QML engine for the web view surface"));
        return;
    }
    QQmlComponent component(engine, QUrl(surfaceSource));
    // The view's context hangs off the engine's root, not off the screen that shows it: the web
    // engine calls into the view's QML engine (navigation requests, script results) until the
    // view is deleted, and a screen's context is torn down before its items are.
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("hooks"), QVariant::fromValue<QObject*>(m_hooks)},
         {QStringLiteral("bridge"), QVariant::fromValue<QObject*>(m_channel)},
         {QStringLiteral("profile"), QVariant::fromValue<QObject*>(m_profile)}},
        engine->rootContext());
    // A component error or a root that is not a QQuickItem deletes the object and publishes an
    // error state.
    m_view = qobject_cast<QQuickItem*>(object);
    if (!m_view) {
        log(QStringLiteral("Web view surface failed: ") + component.errorString());
        delete object;
        publishLoadState(ReaderWebViewLoadState::error);
        return;
    }
    // C++ ownership stops the QML engine from collecting the view; it is deleted by dispose() or
    // the destructor.
    QQmlEngine::setObjectOwnership(m_view, QQmlEngine::CppOwnership);
    m_view->setParentItem(container);
    // Applies the zoom and URL requested before the view existed.
    m_view->setProperty("zoomFactor", m_zoom);
    if (m_target.isValid()) {
        m_view->setProperty("url", m_target);
    }
}

// Dropped before initialize() and after dispose().
void WebEngineReaderWebViewController::postMessageToPage(const QString& json) {
    if (m_channel && !m_closed) {
        Q_EMIT m_channel->hostMessage(json);
    }
}

// A second call returns at once. The callbacks are cleared first, so events raised while the view
// is torn down reach nothing, and closed is emitted before the view goes.
QCoro::Task<> WebEngineReaderWebViewController::dispose() {
    if (m_closed) {
        co_return;
    }
    m_closed = true;
    if (m_hooks) {
        m_hooks->onLoading = nullptr;
        m_hooks->onUrl = nullptr;
        m_hooks->onNavigation = nullptr;
        m_hooks->onNewWindow = nullptr;
        m_hooks->onConsole = nullptr;
        m_hooks->onRenderGone = nullptr;
    }
    if (m_channel) {
        m_channel->onPost = nullptr;
        m_channel->onInvalid = nullptr;
    }
    Q_EMIT closed();
    // The page goes before its profile, and now, while whoever shows it is still whole: a view
    // left for later keeps loading and navigating on its own. Only from inside one of the view's
    // own handlers does it wait for the event loop.
    if (QQuickItem* view = m_view) {
        m_view = nullptr;
        QMetaObject::invokeMethod(view, "stop");
        view->setVisible(false);
        view->setParentItem(nullptr);
        if (m_hooks && m_hooks->isInsideCall()) {
            view->deleteLater();
        } else {
            delete view;
        }
    }
    // The profile is deleted on a later event-loop turn, after the view that used it is already
    // gone or queued for deletion.
    if (m_profile) {
        m_profile->deleteLater();
    }
    co_return;
}

// Queued, so a state is delivered on a later turn and dropped if the controller was deleted or
// disposed in between, even when it was published before dispose().
void WebEngineReaderWebViewController::publishLoadState(ReaderWebViewLoadState state) {
    QPointer<WebEngineReaderWebViewController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, state] {
            if (self && !self->m_closed) {
                Q_EMIT self->loadStateChanged(state);
            }
        },
        Qt::QueuedConnection);
}

// Text that does not parse is logged, and valid JSON that is not an object, such as an array or a
// number, is ignored. A diagnostic is logged and also forwarded like any other message. A
// readerKey post queues pageKeyPressed ahead of messageReceived, so it is delivered first.
void WebEngineReaderWebViewController::handlePagePost(const QString& json) {
    const QByteArray bytes = json.toUtf8();
    const Json value =
        Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded()) {
        log(QStringLiteral("Ignoring invalid page message: not JSON"));
        return;
    }
    if (!value.is_object()) {
        return;
    }
    const QVariantMap message = QJsonDocument::fromJson(bytes).object().toVariantMap();
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("readerDiagnostic")) {
        const QJsonDocument details = QJsonDocument::fromVariant(message.value("details"));
        m_pageLog->write(QStringLiteral("Page diagnostic: "),
                         message.value(QStringLiteral("event")).toString() + QLatin1Char(' ') +
                             QString::fromUtf8(details.toJson(QJsonDocument::Compact)));
    }
    QPointer<WebEngineReaderWebViewController> self(this);
    if (type == QLatin1String("readerKey")) {
        const QString key = message.value(QStringLiteral("key")).toString();
        QMetaObject::invokeMethod(
            this,
            [self, key] {
                if (self && !self->m_closed) {
                    Q_EMIT self->pageKeyPressed(key);
                }
            },
            Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this,
        [self, message] {
            if (self && !self->m_closed) {
                Q_EMIT self->messageReceived(message);
            }
        },
        Qt::QueuedConnection);
}

QString WebEngineReaderWebViewController::safeUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    }
    return text;
}

// Native separators are turned into forward slashes before the path becomes a file URL.
QUrl WebEngineReaderWebViewController::fileUrlForPath(const QString& path) {
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
}
