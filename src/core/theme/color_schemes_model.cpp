/*
 * Exposes the two fixed colour schemes to QML, converting each one to a map on every read.
 */
#include "core/theme/color_schemes_model.h"

#include "core/theme/color_scheme.h"

QVariantMap ColorSchemesModel::light() const {
    return AppColorScheme::light().toVariantMap();
}

QVariantMap ColorSchemesModel::dark() const {
    return AppColorScheme::dark().toVariantMap();
}
