#pragma once

#include <QString>

#include <functional>

// Log lines whose text comes from a page (its messages, diagnostics, console output, the
// addresses it asks for) are written as data: one line each, control characters escaped, cut to
// a length, and at most `burst` of them per `windowMs`. The rest are counted and reported in one
// line once lines may flow again. Over one opening a page may write at most `maxTotalChars`, so
// even a page that keeps writing for hours can neither forge log lines nor flush the log.
class ReaderPageLog {
public:
    using Clock = std::function<qint64()>; // milliseconds, steady
    using Sink = std::function<void(const QString&)>;

    static constexpr int defaultBurst = 20;
    static constexpr qint64 defaultWindowMs = 10000;
    static constexpr int maxTextLength = 400;
    static constexpr qsizetype maxTotalChars = qsizetype{64} * 1024;

    explicit ReaderPageLog(Clock clock = {}, Sink sink = {}, int burst = defaultBurst,
                           qint64 windowMs = defaultWindowMs, qsizetype totalChars = maxTotalChars);

    // Writes `prefix` (the application's own text) followed by the page's text as data.
    void write(const QString& prefix, const QString& pageText);

    // One line: backslashes doubled, control and line-breaking characters as \n, \r, \t or
    // \uXXXX, and at most maxTextLength characters.
    [[nodiscard]] static QString escaped(const QString& text);

private:
    Clock m_clock;
    Sink m_sink;
    int m_burst;
    qint64 m_windowMs;
    qint64 m_windowStart = 0;
    bool m_started = false;
    int m_written = 0;
    int m_dropped = 0;
    qsizetype m_totalChars;
    qsizetype m_writtenChars = 0;
    bool m_exhausted = false;
};
