/*
 * Gives the log and exception names of the load-state and unavailable-cause values. It also builds
 * the unavailable exception's text once, at construction, so that what() returns a pointer that
 * stays valid for as long as the exception object lives.
 */
#include "reader_web_view_controller.h"

QString readerWebViewLoadStateName(ReaderWebViewLoadState state) {
    switch (state) {
    case ReaderWebViewLoadState::loading:
        return QStringLiteral("loading");
    case ReaderWebViewLoadState::ready:
        return QStringLiteral("ready");
    case ReaderWebViewLoadState::error:
        return QStringLiteral("error");
    }
    // Reached only for a value outside the listed enumerators, which gives an empty name.
    return {};
}

QString readerWebViewUnavailableCauseName(ReaderWebViewUnavailableCause cause) {
    switch (cause) {
    case ReaderWebViewUnavailableCause::runtimeMissing:
        return QStringLiteral("runtimeMissing");
    case ReaderWebViewUnavailableCause::unsupportedSystem:
        return QStringLiteral("unsupportedSystem");
    case ReaderWebViewUnavailableCause::creationFailed:
        return QStringLiteral("creationFailed");
    }
    return {};
}

// m_what is declared after m_cause and m_message, so both are set before toString() reads them
// here.
ReaderWebViewUnavailableException::ReaderWebViewUnavailableException(
    ReaderWebViewUnavailableCause cause, std::optional<QString> message)
    : m_cause(cause)
    , m_message(std::move(message))
    , m_what(toString().toStdString()) {}

// For example, cause creationFailed with message "engine: not loaded" gives
// "ReaderWebViewUnavailableException(creationFailed: engine: not loaded)".
QString ReaderWebViewUnavailableException::toString() const {
    QString text = QStringLiteral("ReaderWebViewUnavailableException(") +
                   readerWebViewUnavailableCauseName(m_cause);
    if (m_message) {
        text += QStringLiteral(": ") + *m_message;
    }
    return text + QLatin1Char(')');
}
