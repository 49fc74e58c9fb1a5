#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Yields the current local time; tests pass a fixed or stepping clock.
using LocalClock = std::function<QDateTime()>;

// A persisted session (and a saved offline credential) lives three calendar months from the
// moment it was created; the day is clamped to the end of a shorter month.
class SessionLifetime {
public:
    static constexpr int months = 3;

    [[nodiscard]] static QDateTime systemNow() { return QDateTime::currentDateTime(); }
    [[nodiscard]] static LocalClock systemClock() { return &SessionLifetime::systemNow; }

    // Calendar arithmetic in local time, keeping the time of day; negative counts go back.
    [[nodiscard]] static QDateTime addMonths(const QDateTime& date, int count);
    [[nodiscard]] static QDateTime expiryOf(const QDateTime& createdAt) {
        return addMonths(createdAt, months);
    }
    // True once `now` has reached the expiry (the exact expiry instant counts as expired).
    [[nodiscard]] static bool isExpired(const QDateTime& createdAt, const QDateTime& now) {
        return !(now < expiryOf(createdAt));
    }

    // Stored form of a local time: ISO 8601 without a zone designator, with six fraction digits.
    [[nodiscard]] static QString toStorageText(const QDateTime& time);
    // Reads ISO 8601 (with or without fraction, zone or offset) as local time; nothing when the
    // text is not a date-time.
    [[nodiscard]] static std::optional<QDateTime> parseStorageText(const QString& text);
};
