#pragma once

// The line protocol between a benchmark and the processes it measures (the application and the
// bare baselines): each child prints "<event> <steady-clock ns>" lines on its standard output
// and reads commands, one a line, on its standard input. Only Qt and the standard library are
// used here, so that a bare baseline links nothing of the application.

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace BenchProtocol {

// The monotonic clock, shared by all processes of the machine.
inline long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void report(const char* event, long long ns = steadyNs()) {
    std::printf("%s %lld\n", event, ns);
    std::fflush(stdout);
}

// Calls `handle` with each line that arrives on standard input (nothing more once it ends).
inline void readCommands(QObject* owner, std::function<void(const QByteArray&)> handle) {
#ifdef Q_OS_UNIX
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, owner);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [notifier, buffer, handle = std::move(handle)] {
                         char chunk[512];
                         const auto got = ::read(0, chunk, sizeof chunk);
                         if (got <= 0) {
                             notifier->setEnabled(false);
                             return;
                         }
                         buffer->append(chunk, got);
                         qsizetype end = 0;
                         while ((end = buffer->indexOf('\n')) >= 0) {
                             const QByteArray line = buffer->left(end).trimmed();
                             buffer->remove(0, end + 1);
                             handle(line);
                         }
                     });
#else
    Q_UNUSED(owner);
    Q_UNUSED(handle);
#endif
}

// The colour of a page of the benchmarks' books: page n is filled with it, so that a pixel of
// the window tells which page is on screen.
inline QRgb pageColour(int page) {
    return qRgb((page * 53) % 200 + 40, (page * 97) % 200 + 30, (page * 31) % 200 + 50);
}

// The same pixel test on both sides: the centre of `item` shows page `page` in the last frame.
inline bool shows(QQuickWindow* window, QQuickItem* item, int page) {
    if (!item) {
        return false;
    }
    // A grab renders the whole window again on the GUI thread, where the web engine's browser
    // side runs too: grabbing before the page has even loaded would slow the load it measures,
    // the more so the richer the window. Each page titles itself, so only a loaded page is
    // looked at.
    if (item->property("title").toString() != QStringLiteral("Page %1").arg(page)) {
        return false;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QImage frame = window->grabWindow();
    const qreal ratio = window->effectiveDevicePixelRatio();
    const QPoint at((centre * ratio).toPoint());
    if (!frame.rect().contains(at)) {
        return false;
    }
    const QRgb seen = frame.pixel(at);
    const QRgb want = pageColour(page);
    return qAbs(qRed(seen) - qRed(want)) < 4 && qAbs(qGreen(seen) - qGreen(want)) < 4 &&
           qAbs(qBlue(seen) - qBlue(want)) < 4;
}

// Waits for `item` to show `page`, checking after every frame and every 8 ms, then reports
// `event` with the time of the check that saw it. `item` is looked up on each check.
inline void reportWhenShown(QQuickWindow* window, std::function<QQuickItem*()> item, int page,
                            const char* event) {
    auto* timer = new QTimer(window);
    timer->setInterval(8);
    auto done = std::make_shared<bool>(false);
    auto check = [window, item, page, event, timer, done] {
        if (*done) {
            return;
        }
        const long long at = steadyNs();
        if (shows(window, item(), page)) {
            *done = true;
            report(event, at);
            timer->stop();
            timer->deleteLater();
        }
    };
    QObject::connect(timer, &QTimer::timeout, window, check);
    QObject::connect(window, &QQuickWindow::frameSwapped, timer, check, Qt::QueuedConnection);
    timer->start();
}

} // namespace BenchProtocol
