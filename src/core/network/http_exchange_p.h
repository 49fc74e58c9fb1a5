#pragma once

// Internal to HttpClient: one request in flight, its time-outs and its outcome.

#include "core/network/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

class HttpExchange : public QObject {
public:
    enum class Mode { buffered, streamed };
    // What a suspended coroutine waits for.
    enum class Wait { none, head, data, done };

    HttpExchange(std::shared_ptr<QNetworkAccessManager> manager,
                 std::shared_ptr<const HttpClientOptions> options, HttpRequest request, QUrl url,
                 Mode mode);
    ~HttpExchange() override;

    // Deleter for shared_ptr: stops everything now, frees on the event loop (the last owner may
    // let go from inside one of the reply's signals).
    static void release(HttpExchange* exchange);

    void start();

    struct Awaiter {
        HttpExchange* exchange;
        Wait wait;
        [[nodiscard]] bool await_ready() const { return exchange->satisfied(wait); }
        void await_suspend(std::coroutine_handle<> handle) { exchange->suspend(wait, handle); }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter until(Wait wait) { return Awaiter{this, wait}; }

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool headReady() const { return m_headReady; }
    [[nodiscard]] const HttpResponseHead& head() const { return m_head; }
    [[nodiscard]] const std::optional<HttpError>& error() const { return m_error; }
    [[nodiscard]] bool acceptsStatus(int status) const;
    [[nodiscard]] HttpResponse response() const;

    // Streamed mode: the status was accepted; the body now goes to next().
    void acceptStream() { m_streamAccepted = true; }
    // Streamed mode: the status was refused; read the rest into memory for the error.
    void drain();
    // Streamed mode: next piece already received, empty when none is buffered.
    [[nodiscard]] QByteArray takeChunk();
    [[nodiscard]] bool hasBufferedData() const;

    void cancel();
    // Tells the interceptors and returns the error to throw.
    [[nodiscard]] HttpError reportError(HttpError error) const;
    [[nodiscard]] HttpError badResponseError() const;

private:
    [[nodiscard]] bool satisfied(Wait wait) const;
    void suspend(Wait wait, std::coroutine_handle<> handle);
    void wake();

    void onConnectionOpen();
    void onUploadProgress(qint64 sent, qint64 total);
    void onAnswerBegins();
    void onReadyRead();
    void onFinished();
    void captureHead();
    void abortWith(HttpErrorKind kind, const QString& message);
    void refreshReceiveTimer(bool activity);
    [[nodiscard]] bool uploading() const;
    [[nodiscard]] std::optional<HttpError> outcome();
    [[nodiscard]] HttpError errorWithResponse(HttpErrorKind kind, const QString& message) const;

    std::shared_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<const HttpClientOptions> m_options;
    HttpRequest m_request;
    QUrl m_url;
    Mode m_mode;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<SingleShotTimer> m_connectTimer;
    std::unique_ptr<SingleShotTimer> m_sendTimer;
    std::unique_ptr<SingleShotTimer> m_receiveTimer;

    std::coroutine_handle<> m_waiter;
    Wait m_wait = Wait::none;

    bool m_connected = false;
    bool m_uploadDone = false;
    bool m_headReady = false;
    bool m_finished = false;
    bool m_streamAccepted = false;
    bool m_draining = false;
    std::optional<HttpErrorKind> m_abortKind;
    QString m_abortMessage;
    HttpResponseHead m_head;
    QByteArray m_body;
    qint64 m_received = 0;
    std::optional<HttpError> m_error;
};
