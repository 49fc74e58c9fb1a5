#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Shared pieces of the benchmarks: the local platform server in a child process, external
// baseline commands and the resident set size of this process.
namespace BenchSupport {

inline QString serverBinary() {
    const QString fromEnv = qEnvironmentVariable("TALLOWMERE_PLATFORM_SERVER");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return QCoreApplication::applicationDirPath() + "/../tools/platform-server/platform-server";
}

// Starts the server on a free port; returns its base URL, or "" when it did not come up.
inline QString startServer(QProcess& process, const QStringList& extraArgs) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(serverBinary(), QStringList{"--port", "0"} + extraArgs);
    if (!process.waitForStarted(10000)) {
        return {};
    }
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600000) {
        if (!process.waitForReadyRead(1000) && process.state() != QProcess::Running) {
            return {};
        }
        output += process.readAll();
        const auto at = output.indexOf("listening on ");
        if (at >= 0) {
            const auto end = output.indexOf('\n', at);
            if (end > at) {
                return QString::fromUtf8(output.mid(at + 13, end - at - 13)).trimmed();
            }
        }
    }
    return {};
}

// Runs a command to its end; milliseconds taken, or -1 when it failed.
inline double runCommand(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        return -1;
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Resident set size in KiB (Linux; 0 elsewhere).
inline qint64 residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

} // namespace BenchSupport
