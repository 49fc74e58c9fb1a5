#pragma once

// The benchmark's side of the line protocol (baselines/baseline_protocol.h): starts a measured
// process, sends it commands, waits for its events and reads its memory.

#include "baselines/baseline_protocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace BenchChild {

class Process {
public:
    Process() { m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void setEnvironment(const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
    }

    // Returns the steady-clock time just before the process was started.
    long long start(const QString& program, const QStringList& args) {
        m_startedNs = BenchProtocol::steadyNs();
        m_process.start(program, args);
        return m_startedNs;
    }
    [[nodiscard]] long long startedNs() const { return m_startedNs; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }

    void send(const QByteArray& line) {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(1000);
    }

    // The time of the next `event` line, or nothing when the process ended or the limit passed.
    std::optional<long long> waitFor(const QByteArray& event, int limitMs = 120000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            while (m_process.canReadLine()) {
                const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
                if (words.size() == 2 && words[0] == event) {
                    return words[1].toLongLong();
                }
            }
            if (m_process.state() == QProcess::NotRunning) {
                return std::nullopt;
            }
            m_process.waitForReadyRead(100);
        }
        std::fprintf(stderr, "no \"%s\" within %d ms\n", event.constData(), limitMs);
        return std::nullopt;
    }

    bool waitForEnd(int limitMs = 60000) {
        return m_process.waitForFinished(limitMs) && m_process.exitCode() == 0;
    }

    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            send("quit");
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

private:
    QProcess m_process;
    long long m_startedNs = 0;
};

// Proportional set size of a process and all its descendants (the web engine's helpers), in
// KiB; 0 where /proc is not there.
inline qint64 pssTreeKiB(qint64 root) {
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) {
            children[fields[1].toLongLong()].append(pid);
        }
    }
    qint64 total = 0;
    QList<qint64> pending{root};
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        pending += children.value(pid);
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:")) {
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
            }
        }
    }
    return total;
}

inline double ms(long long ns) {
    return static_cast<double>(ns) / 1e6;
}

// The program of a baseline, built beside the benchmark.
inline QString baseline(const char* name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace BenchChild
