#pragma once

#include "core/network/auth_interceptor.h"
#include "core/network/http_api_consumer.h"

#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Runs the local platform server in a child process for one test (or test class): started on
// a free loopback port with the seed data, stopped on destruction. Mailed codes are read from
// the server's output.
class PlatformServerFixture {
public:
    explicit PlatformServerFixture(
        QStringList extraArgs = {}); // starts on --port 0 with the seed dir
    ~PlatformServerFixture();        // stops the process
    PlatformServerFixture(const PlatformServerFixture&) = delete;
    PlatformServerFixture& operator=(const PlatformServerFixture&) = delete;

    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] QUrl baseUrl() const; // http://127.0.0.1:<port>
    [[nodiscard]] int port() const;
    // The application's API client for this server. With a token reader it sends that token,
    // and a 401 to a request that carried one calls onUnauthorized.
    [[nodiscard]] std::shared_ptr<HttpApiConsumer>
    apiClient(AuthInterceptor::TokenReader readToken = {},
              AuthInterceptor::UnauthorizedCallback onUnauthorized = {}) const;
    // Sets (or, with an empty object, clears) the fault for one method and path; blocking.
    bool setFault(const QString& method, const QString& path, const QJsonObject& fault);
    // Replaces the named members of the published settings ("app_version", "download_link");
    // blocking. Undone by reset().
    bool setSettings(const QJsonObject& changes);
    // Clears every fault and restores the seed state (accounts, codes, tokens); blocking.
    bool reset();
    // The last code mailed to this address, or "" when none was mailed.
    [[nodiscard]] QString lastMailCode(const QString& email) const;
    void stop();

private:
    bool control(const QString& path, const QByteArray& body);
    void readOutput() const;

    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    mutable QByteArray m_pending;            // output not yet split into lines
    mutable QHash<QString, QString> m_codes; // lower-cased e-mail → last code
};
