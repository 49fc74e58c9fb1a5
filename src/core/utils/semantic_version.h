#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A version number with semantic-version precedence. Servers and package metadata write versions
// loosely ("V2", "1.4+17", "2.1-beta.1"), so texts are normalised to major.minor.patch with an
// optional pre-release before they are parsed; build metadata never counts.
class SemanticVersion {
public:
    // "v1.4+17" → "1.4.0": one leading v dropped, build metadata cut, missing parts filled with
    // 0. Nothing when the core has a piece that is not a number or more than three pieces.
    [[nodiscard]] static std::optional<QString> normalize(const QString& text);
    // Nothing when the text is not a version even after normalisation.
    [[nodiscard]] static std::optional<SemanticVersion> tryParse(const QString& text);
    // True only when both parse and the server's version ranks above the installed one.
    [[nodiscard]] static bool isApiNewer(const QString& apiVersion,
                                         const QString& installedVersion);

    // Negative, zero or positive as this version ranks below, equal to or above `other`.
    [[nodiscard]] int compare(const SemanticVersion& other) const;
    [[nodiscard]] QString toString() const;

    bool operator==(const SemanticVersion& other) const { return compare(other) == 0; }
    bool operator<(const SemanticVersion& other) const { return compare(other) < 0; }

private:
    SemanticVersion() = default;

    // Digits without leading zeros, compared by length then text: no overflow for long numbers.
    QStringList m_core;
    // Dot-separated identifiers after "-"; empty for a release.
    QStringList m_preRelease;
};
