/*
 * Escapes page-supplied log text and limits how much of it reaches a sink, which by default writes
 * to the reader web view log category.
 */
#include "reader_page_log.h"

#include "core/utils/log_categories.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

// Started on first call, so default timestamps count milliseconds from the first write that used
// this clock.
qint64 steadyNow() {
    static QElapsedTimer timer;
    if (!timer.isValid()) {
        timer.start();
    }
    return timer.elapsed();
}

// True for C0 controls, DEL, C1 controls and the Unicode line and paragraph separators.
bool breaksOrControls(char16_t c) {
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

ReaderPageLog::ReaderPageLog(Clock clock, Sink sink, int burst, qint64 windowMs,
                             qsizetype totalChars)
    : m_clock(clock ? std::move(clock) : Clock(steadyNow))
    , m_sink(sink ? std::move(sink)
                  : Sink([](const QString& line) { qCInfo(lcReaderWebView).noquote() << line; }))
    , m_burst(burst)
    , m_windowMs(windowMs)
    , m_totalChars(totalChars) {}

QString ReaderPageLog::escaped(const QString& text) {
    QString out;
    out.reserve(qMin(text.size(), qsizetype(maxTextLength)) + 8);
    qsizetype taken = 0;
    for (const QChar ch : text) {
        // Checked before a character is taken, so a 401-character text keeps 400 and gets the
        // ellipsis, while one of exactly 400 keeps all of them with none.
        if (taken == maxTextLength) {
            out += QStringLiteral("…");
            break;
        }
        ++taken;
        const char16_t c = ch.unicode();
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (breaksOrControls(c)) {
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        } else {
            out += ch;
        }
    }
    return out;
}

void ReaderPageLog::write(const QString& prefix, const QString& pageText) {
    if (m_exhausted) {
        return;
    }
    const qint64 now = m_clock();
    // The window opens at the first write and restarts once windowMs has passed from its start;
    // with burst 20, 25 writes in one window write 20, and the first write of the next window
    // reports 5 dropped lines.
    if (!m_started || now - m_windowStart >= m_windowMs) {
        if (m_dropped > 0) {
            m_sink(QStringLiteral("%1 page log lines were not written").arg(m_dropped));
        }
        m_started = true;
        m_windowStart = now;
        m_written = 0;
        m_dropped = 0;
    }
    if (m_written >= m_burst) {
        ++m_dropped;
        return;
    }
    const QString line = prefix + escaped(pageText);
    // A line that would pass the total is not written and ends all later output, drop reports
    // included; those reports do not count toward the total.
    if (m_writtenChars + line.size() > m_totalChars) {
        m_exhausted = true;
        m_sink(QStringLiteral("the page wrote too much; its further log lines "
                              "are not written"));
        return;
    }
    ++m_written;
    m_writtenChars += line.size();
    m_sink(line);
}
