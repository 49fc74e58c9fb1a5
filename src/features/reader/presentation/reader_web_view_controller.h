#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>
#include <string>

class QQuickItem;

enum class ReaderWebViewLoadState {
    loading, // a navigation was started
    ready,   // a navigation completed
    error,   // a navigation failed
};

enum class ReaderWebViewUnavailableCause { runtimeMissing, unsupportedSystem, creationFailed };

[[nodiscard]] QString readerWebViewLoadStateName(ReaderWebViewLoadState state);
[[nodiscard]] QString readerWebViewUnavailableCauseName(ReaderWebViewUnavailableCause cause);

// No web view can be had on this machine; the reader offers the browser instead.
class ReaderWebViewUnavailableException : public std::exception {
public:
    explicit ReaderWebViewUnavailableException(ReaderWebViewUnavailableCause cause,
                                               std::optional<QString> message = {});

    [[nodiscard]] ReaderWebViewUnavailableCause cause() const { return m_cause; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    // "ReaderWebViewUnavailableException(runtimeMissing)" or "...(creationFailed: code: text)".
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char* what() const noexcept override { return m_what.c_str(); }

private:
    ReaderWebViewUnavailableCause m_cause;
    std::optional<QString> m_message;
    std::string m_what;
};

// One embedded web view serving one opening of one book: construct, initialize once, one load,
// any number of scripts and zoom changes, dispose once. Load states and page messages are
// delivered on a later turn of the event loop, in order, to whoever is connected at that moment.
class ReaderWebViewController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ReaderWebViewController() override = default;

    // Throws ReaderWebViewUnavailableException when no web view can be had.
    virtual QCoro::Task<> initialize() = 0;
    // `bookFolder`: the installed book's folder, which the pages may read from; empty: the folder
    // of the page itself.
    virtual QCoro::Task<> loadLocalFile(QString path, QString bookFolder) = 0;
    virtual QCoro::Task<> loadUrl(QString url) = 0;
    virtual QCoro::Task<> executeScript(QString script) = 0;
    virtual QCoro::Task<> setZoomFactor(double factor) = 0;
    // Places the web view's surface inside `container`, filling it. Safe to call more than once.
    Q_INVOKABLE virtual void buildView(QQuickItem* container) = 0;
    // Allowed after a failed initialize; the streams end with `closed`.
    virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    void loadStateChanged(ReaderWebViewLoadState state);
    // Page messages: JSON objects posted by the page, diagnostics included.
    void messageReceived(const QVariantMap& message);
    // A paging key (the DOM key name: "ArrowRight", "PageDown"…) pressed inside the page where
    // the page does not use it itself (not in a text field); the reader decides what it means.
    void pageKeyPressed(const QString& key);
    // Both streams have ended.
    void closed();
};
