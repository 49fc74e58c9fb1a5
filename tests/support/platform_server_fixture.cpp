#include "platform_server_fixture.h"

#include "core/network/http_client.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtDebug>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {
// Generous limits for a loaded machine; they bound failures, a healthy run never waits for them.
constexpr int startLimitMs = 60000;
constexpr int requestLimitMs = 10000;
} // namespace

PlatformServerFixture::PlatformServerFixture(QStringList extraArgs)
    : m_process(std::make_unique<QProcess>()) {
    m_process->setReadChannel(QProcess::StandardOutput);
    // Server warnings show up in the test's own output.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                     QStringLiteral(TALLOWMERE_PLATFORM_SEED_DIR)};
    args += extraArgs;
#ifdef Q_OS_LINUX
    // A test that crashes must not leave its server running: the server would keep the test's
    // output open and CTest would wait for it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_process->start(QStringLiteral(TALLOWMERE_PLATFORM_SERVER_BIN), args);
    if (!m_process->waitForStarted(startLimitMs)) {
        qWarning() << "platform server did not start:" << m_process->errorString();
        return;
    }
    // The server prints the listening line once its files are ready.
    const QDeadlineTimer deadline(startLimitMs);
    while (m_port == 0 && !deadline.hasExpired() && m_process->state() == QProcess::Running) {
        if (!m_process->canReadLine()) {
            m_process->waitForReadyRead(
                static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
            continue;
        }
        const QByteArray line = m_process->readLine().trimmed();
        static const QByteArray prefix = "listening on http://127.0.0.1:";
        if (line.startsWith(prefix)) {
            m_port = line.mid(prefix.size()).toInt();
        }
    }
    if (m_port == 0) {
        qWarning() << "platform server did not report its port";
        stop();
    }
    // Keep the pipe drained while the caller's event loop runs, so the server never blocks on it.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [this] { readOutput(); });
}

PlatformServerFixture::~PlatformServerFixture() {
    stop();
}

bool PlatformServerFixture::isRunning() const {
    return m_port != 0 && m_process && m_process->state() == QProcess::Running;
}

QUrl PlatformServerFixture::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

int PlatformServerFixture::port() const {
    return m_port;
}

std::shared_ptr<HttpApiConsumer>
PlatformServerFixture::apiClient(AuthInterceptor::TokenReader readToken,
                                 AuthInterceptor::UnauthorizedCallback onUnauthorized) const {
    std::shared_ptr<AuthInterceptor> interceptor;
    if (readToken) {
        interceptor =
            std::make_shared<AuthInterceptor>(std::move(readToken), std::move(onUnauthorized));
    }
    return std::make_shared<HttpApiConsumer>(
        HttpClients::api(baseUrl().toString(), std::move(interceptor)));
}

bool PlatformServerFixture::setFault(const QString& method, const QString& path,
                                     const QJsonObject& fault) {
    QJsonObject body{{QStringLiteral("method"), method}, {QStringLiteral("path"), path}};
    body.insert(QStringLiteral("fault"),
                fault.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(fault));
    return control(QStringLiteral("/__control/fault"),
                   QJsonDocument(body).toJson(QJsonDocument::Compact));
}

bool PlatformServerFixture::setSettings(const QJsonObject& changes) {
    return control(QStringLiteral("/__control/settings"),
                   QJsonDocument(changes).toJson(QJsonDocument::Compact));
}

bool PlatformServerFixture::reset() {
    m_codes.clear();
    return control(QStringLiteral("/__control/reset"), "{}");
}

// A blocking request on its own socket, so that it does not run the caller's event loop.
bool PlatformServerFixture::control(const QString& path, const QByteArray& body) {
    if (!isRunning()) {
        return false;
    }
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_port));
    if (!socket.waitForConnected(requestLimitMs)) {
        return false;
    }
    socket.write("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                 "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    const QDeadlineTimer deadline(requestLimitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 200");
}

void PlatformServerFixture::readOutput() const {
    if (!m_process) {
        return;
    }
    m_pending += m_process->readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        static const QString prefix = QStringLiteral("[mail] code for ");
        if (line.startsWith(prefix)) {
            const QString rest = line.mid(prefix.size());
            const qsizetype colon = rest.lastIndexOf(QStringLiteral(": "));
            if (colon > 0) {
                m_codes.insert(rest.left(colon).toLower(), rest.mid(colon + 2));
            }
        }
    }
}

QString PlatformServerFixture::lastMailCode(const QString& email) const {
    // The server prints the mail line before it answers, so the line is already in the pipe
    // when the caller has its answer; a short wait only covers pipe delivery.
    const QString key = email.trimmed().toLower();
    // Pull what the pipe holds now; without an event loop QProcess would not have read it yet.
    for (int round = 0; round < 100 && isRunning() && m_process->waitForReadyRead(0); ++round) {
    }
    readOutput();
    const QDeadlineTimer deadline(2000);
    while (!m_codes.contains(key) && isRunning() && !deadline.hasExpired()) {
        m_process->waitForReadyRead(50);
        readOutput();
    }
    return m_codes.value(key);
}

void PlatformServerFixture::stop() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(requestLimitMs);
    }
    m_port = 0;
}
