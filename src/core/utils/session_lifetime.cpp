#include "core/utils/session_lifetime.h"

#include <algorithm>

QDateTime SessionLifetime::addMonths(const QDateTime& date, int count) {
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const int monthIndex = (day.month() - 1) + count;
    // Floor division so that going back across January lands in the previous year.
    const int yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const int year = day.year() + yearShift;
    const int month = monthIndex - yearShift * 12 + 1;
    const int lastDay = QDate(year, month, 1).daysInMonth();
    const QDate target(year, month, std::min(day.day(), lastDay));
    return QDateTime(target, local.time(), Qt::LocalTime);
}

QString SessionLifetime::toStorageText(const QDateTime& time) {
    // Held to the millisecond; padded to the microsecond form the store has always used.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("000");
}

std::optional<QDateTime> SessionLifetime::parseStorageText(const QString& text) {
    const QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toLocalTime();
}
