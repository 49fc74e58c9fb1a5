/*
 * Turns a JSON fault description into a Fault and keeps the active faults in a list keyed by
 * method and path. set drops any entry with the same key and appends the new one, so newer entries
 * sit at the end, and take scans from the end, so the most recently set matching fault is the one
 * used. Counted faults lose one use on each take and leave the list when their count reaches zero.
 */
#include "fault_injector.h"

using JsonSupport::integer;
using JsonSupport::text;

std::optional<Fault> Fault::fromJson(const Json& object, QString* error) {
    if (!object.is_object()) {
        *error = QStringLiteral("The fault must be an object.");
        return std::nullopt;
    }
    // The type name must equal one of these exactly; any other name, including a missing type, is
    // refused with an explanation.
    static const QList<QPair<QString, Type>> types{
        {QStringLiteral("delay"), Type::delay},
        {QStringLiteral("stall_after"), Type::stallAfter},
        {QStringLiteral("drop_after"), Type::dropAfter},
        {QStringLiteral("html"), Type::html},
        {QStringLiteral("respond"), Type::respond},
        {QStringLiteral("status_false"), Type::statusFalse},
        {QStringLiteral("shape"), Type::shape},
        {QStringLiteral("close"), Type::close},
    };
    const QString name = text(object, "type");
    Fault fault;
    bool known = false;
    for (const auto& [typeName, type] : types) {
        if (typeName == name) {
            fault.type = type;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("Unknown fault type \"%1\".").arg(name);
        return std::nullopt;
    }
    // Numbers are clamped rather than refused: ms to 0..600000, bytes to at least 0, and status to
    // 100..599 with 200 by default, so a status of 42 becomes 100.
    fault.ms = qBound(0, integer(object, "ms").value_or(0), 600000);
    fault.bytes = qMax(0, integer(object, "bytes").value_or(0));
    fault.status = qBound(100, integer(object, "status").value_or(200), 599);
    fault.body = text(object, "body").toUtf8();
    // Without content_type the body is labelled application/json, and without message a generic
    // text is used.
    fault.contentType = object.contains("content_type") ? text(object, "content_type").toUtf8()
                                                        : QByteArray("application/json");
    fault.message =
        object.contains("message") ? text(object, "message") : QStringLiteral("Request failed.");
    fault.variant = text(object, "variant");
    if (object.contains("headers") && object["headers"].is_object()) {
        for (const auto& [name, value] : object["headers"].items()) {
            // Header values that are not strings are skipped.
            if (value.is_string()) {
                fault.headers.append({QByteArray::fromStdString(name),
                                      QByteArray::fromStdString(value.get<std::string>())});
            }
        }
    }
    // Only 0 is refused here; a negative count never counts down in take, so it acts like -1 and
    // applies until cleared.
    fault.times = integer(object, "times").value_or(-1);
    if (fault.type == Type::shape && fault.variant.isEmpty()) {
        *error = QStringLiteral("A shape fault needs a \"variant\".");
        return std::nullopt;
    }
    if (fault.times == 0) {
        *error = QStringLiteral("\"times\" must be positive.");
        return std::nullopt;
    }
    return fault;
}

void FaultInjector::set(const QByteArray& method, const QString& path, const Fault& fault) {
    // Dropping the old entry first keeps one entry per method and path; the method is stored
    // upper-cased to match request methods, which the parser upper-cases too.
    remove(method, path);
    m_entries.append({method.toUpper(), path, fault});
}

void FaultInjector::remove(const QByteArray& method, const QString& path) {
    m_entries.removeIf(
        [&](const Entry& entry) { return entry.method == method.toUpper() && entry.path == path; });
}

std::optional<Fault> FaultInjector::take(const QByteArray& method, const QString& path) {
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        Entry& entry = m_entries[i];
        const bool methodMatches = entry.method == "*" || entry.method == method;
        const bool pathMatches = entry.path.endsWith(QLatin1Char('*'))
                                     ? path.startsWith(entry.path.chopped(1))
                                     : entry.path == path;
        if (!methodMatches || !pathMatches) {
            continue;
        }
        // The copy is taken before the count goes down, so the caller still gets the fault on its
        // last use; removing entry i is harmless because the loop returns at once.
        Fault fault = entry.fault;
        // A fault with a count is used up after that many requests.
        if (entry.fault.times > 0) {
            entry.fault.times -= 1;
            if (entry.fault.times == 0) {
                m_entries.removeAt(i);
            }
        }
        return fault;
    }
    return std::nullopt;
}
