#pragma once

#include "core/localization/supported_locale.h"

#include <QString>

// A text that arrives from data in both languages; either part may be empty when unknown.
struct LocalizedText {
    QString en;
    QString ar;

    // The part of the given language, or the other part when that one is blank; trimmed.
    [[nodiscard]] QString resolve(SupportedLocale locale) const;
    // True when both parts are blank.
    [[nodiscard]] bool isEmpty() const;

    bool operator==(const LocalizedText&) const = default;
};
