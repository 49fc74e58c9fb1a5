#pragma once

#include "core/localization/localized_text.h"

#include <QString>

// The options of the location drop-downs. Both are selectable options: an integer id and a
// non-empty label that a drop-down shows.

// A country, city or region (called zone in the interface).
struct LocationEntity {
    qint64 id = 0;
    QString label;      // display text, English preferred
    LocalizedText name; // both names, as far as the server gave them

    bool operator==(const LocationEntity&) const = default;
};

struct SchoolEntity {
    qint64 id = 0;
    QString label;
    qint64 zoneId = 0; // the region the school belongs to
    LocalizedText name;

    bool operator==(const SchoolEntity&) const = default;
};
