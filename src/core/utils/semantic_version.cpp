/*
 * normalize turns loose text into major.minor.patch with an optional pre-release suffix, and
 * tryParse then checks that result strictly. In tryParse, core numbers and numeric pre-release
 * identifiers may not have leading zeros, and identifiers may hold only letters, digits and
 * hyphens. compare ranks the three core numbers first, puts a release above its pre-releases, and
 * then compares identifiers pair by pair, with a longer list winning a tie. isApiNewer is false
 * whenever either text fails to parse.
 */
#include "core/utils/semantic_version.h"

#include <QRegularExpression>

namespace {

// Clamps any comparison result to -1, 0 or 1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

bool isDigits(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// Semantic versioning forbids leading zeros in numbers ("01"), but "0" itself is fine.
bool isNumber(const QString& text) {
    return isDigits(text) && (text.size() == 1 || text.front() != QLatin1Char('0'));
}

// Valid only for digit strings without leading zeros: "9" against "10" is decided by length, "12"
// against "19" by text.
int compareNumbers(const QString& a, const QString& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return sign(a.compare(b));
}

// Numeric identifiers rank below alphanumeric ones and compare as numbers; others compare in
// ASCII order.
int compareIdentifiers(const QString& a, const QString& b) {
    const bool aNumber = isDigits(a);
    const bool bNumber = isDigits(b);
    if (aNumber && bNumber) {
        return compareNumbers(a, b);
    }
    if (aNumber != bNumber) {
        // A numeric identifier ranks below an alphanumeric one: "1" < "alpha".
        return aNumber ? -1 : 1;
    }
    return sign(a.compare(b, Qt::CaseSensitive));
}

} // namespace

std::optional<QString> SemanticVersion::normalize(const QString& text) {
    QString rest = text.trimmed();
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    // Only one leading v or V is dropped; "vv1" fails later on the digit check.
    if (rest.startsWith(QLatin1Char('v'), Qt::CaseInsensitive)) {
        rest.remove(0, 1);
    }
    // Build metadata is cut before the dash is sought, so "1.0+build-5" does not take "-5" as a
    // pre-release.
    const qsizetype plus = rest.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        rest.truncate(plus);
    }
    QString suffix;
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        suffix = rest.mid(dash);
        rest.truncate(dash);
    }
    // An empty piece, as in "1..2" or a bare "v", fails the digit check below.
    QStringList pieces = rest.split(QLatin1Char('.'));
    if (pieces.size() > 3) {
        return std::nullopt;
    }
    for (const QString& piece : pieces) {
        if (!isDigits(piece)) {
            return std::nullopt;
        }
    }
    while (pieces.size() < 3) {
        pieces.append(QStringLiteral("0"));
    }
    // "V2-rc.1+7" becomes "2.0.0-rc.1"; leading zeros still pass here and are refused by tryParse.
    return pieces.join(QLatin1Char('.')) + suffix;
}

std::optional<SemanticVersion> SemanticVersion::tryParse(const QString& text) {
    const std::optional<QString> normalized = normalize(text);
    if (!normalized) {
        return std::nullopt;
    }
    SemanticVersion version;
    QString core = *normalized;
    const qsizetype dash = core.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        // Compiled once; anchored so the whole identifier must match, and "+" refuses empty
        // identifiers from "1.0.0-" or "rc..1".
        static const QRegularExpression identifier(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z-]+")));
        version.m_preRelease = core.mid(dash + 1).split(QLatin1Char('.'));
        for (const QString& part : std::as_const(version.m_preRelease)) {
            // A numeric identifier with a leading zero, such as "01", is refused.
            if (!identifier.match(part).hasMatch() || (isDigits(part) && !isNumber(part))) {
                return std::nullopt;
            }
        }
        core.truncate(dash);
    }
    // Always three pieces here, because normalize pads and caps the core; compare relies on this.
    version.m_core = core.split(QLatin1Char('.'));
    for (const QString& piece : std::as_const(version.m_core)) {
        if (!isNumber(piece)) {
            return std::nullopt;
        }
    }
    return version;
}

bool SemanticVersion::isApiNewer(const QString& apiVersion, const QString& installedVersion) {
    const auto api = tryParse(apiVersion);
    const auto installed = tryParse(installedVersion);
    return api && installed && api->compare(*installed) > 0;
}

int SemanticVersion::compare(const SemanticVersion& other) const {
    for (int i = 0; i < 3; ++i) {
        if (const int order = compareNumbers(m_core.at(i), other.m_core.at(i)); order != 0) {
            return order;
        }
    }
    // A pre-release ranks below the release with the same numbers.
    if (m_preRelease.isEmpty() || other.m_preRelease.isEmpty()) {
        // Release against pre-release gives 1 - 0 = 1, so "1.0.0" ranks above "1.0.0-rc"; two
        // releases give 0.
        return int(m_preRelease.isEmpty()) - int(other.m_preRelease.isEmpty());
    }
    const qsizetype shared = qMin(m_preRelease.size(), other.m_preRelease.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (const int order = compareIdentifiers(m_preRelease.at(i), other.m_preRelease.at(i));
            order != 0) {
            return order;
        }
    }
    // All shared identifiers are equal, so the longer list ranks higher: "1.0.0-alpha" <
    // "1.0.0-alpha.1".
    return sign(int(m_preRelease.size() - other.m_preRelease.size()));
}

QString SemanticVersion::toString() const {
    // Build metadata was dropped while parsing, so it never appears here.
    QString text = m_core.join(QLatin1Char('.'));
    if (!m_preRelease.isEmpty()) {
        text += QLatin1Char('-') + m_preRelease.join(QLatin1Char('.'));
    }
    return text;
}
