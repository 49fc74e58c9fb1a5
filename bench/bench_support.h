#pragma once

#include "core/utils/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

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

// A "my books" answer of `count` books; with `coverBase`, each book's cover is
// <coverBase><id>.png, otherwise every book has one.
inline std::string libraryAnswer(int count, const std::string& coverBase = {}) {
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        const std::string id = std::to_string(i);
        Json book = Json::object();
        book["id"] = i;
        book["title"] = {{"en", "Book number " + id}, {"ar", "كتاب رقم " + id}};
        book["author"] = "Author " + std::to_string(i % 97);
        book["cover_color"] = "#5B4B8A";
        book["cover_url"] =
            (coverBase.empty() ? std::string("https://books.example/files/covers/") : coverBase) +
            id + ".png";
        book["download_url"] = "https://books.example/files/packages/" + id + ".zip";
        book["content_version"] = "1";
        book["tags"] = {"Reading", "Grade " + std::to_string(i % 6 + 1)};
        book["file_size_mb"] = 12;
        list.push_back(std::move(book));
    }
    return Json{{"status", true}, {"data", std::move(list)}}.dump();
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
