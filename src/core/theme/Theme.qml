pragma Singleton
import QtQuick
import Tallowmere.Kit

// Design tokens of the two themes. The application root sets `dark`, `scale` (proportional to a
// 1280 x 800 design size) and, when the system asks for it, `reducedMotion`.
// Colour roles never start with "on" (QML would take them for signal handlers): the colour drawn
// on role X is `textOnX`. The fixed brand colours and the seed-derived roles come from C++
// (ColorSchemes); `scheme` holds the target values, the role properties follow it with a 200 ms
// transition when the theme changes.
QtObject {
    id: theme

    property bool dark: false
    property real scale: 1
    property bool reducedMotion: false
    // Colour transition on a theme change; 0 while motion is reduced.
    readonly property int transitionMs: reducedMotion ? 0 : 200

    readonly property var lightScheme: ColorSchemes.light
    readonly property var darkScheme: ColorSchemes.dark
    readonly property var scheme: dark ? darkScheme : lightScheme

    property color primary: scheme.primary
    property color textOnPrimary: scheme.textOnPrimary
    property color primaryContainer: scheme.primaryContainer
    property color textOnPrimaryContainer: scheme.textOnPrimaryContainer
    property color inversePrimary: scheme.inversePrimary
    property color secondary: scheme.secondary
    property color textOnSecondary: scheme.textOnSecondary
    property color secondaryContainer: scheme.secondaryContainer
    property color textOnSecondaryContainer: scheme.textOnSecondaryContainer
    property color tertiary: scheme.tertiary
    property color textOnTertiary: scheme.textOnTertiary
    property color tertiaryContainer: scheme.tertiaryContainer
    property color textOnTertiaryContainer: scheme.textOnTertiaryContainer
    property color error: scheme.error
    property color textOnError: scheme.textOnError
    property color errorContainer: scheme.errorContainer
    property color textOnErrorContainer: scheme.textOnErrorContainer
    property color surface: scheme.surface
    property color textOnSurface: scheme.textOnSurface
    property color textOnSurfaceVariant: scheme.textOnSurfaceVariant
    property color surfaceContainerLowest: scheme.surfaceContainerLowest
    property color surfaceContainerLow: scheme.surfaceContainerLow
    property color surfaceContainer: scheme.surfaceContainer
    property color surfaceContainerHigh: scheme.surfaceContainerHigh
    property color surfaceContainerHighest: scheme.surfaceContainerHighest
    property color outline: scheme.outline
    property color outlineVariant: scheme.outlineVariant
    property color inverseSurface: scheme.inverseSurface
    property color textOnInverseSurface: scheme.textOnInverseSurface
    property color windowBackground: scheme.windowBackground
    property color shadow: scheme.shadow
    property color scrim: scheme.scrim
    // Semantic colours (success, warning, muted), blended with the rest on a theme change.
    property color success: scheme.success
    property color warning: scheme.warning
    property color muted: scheme.muted

    Behavior on primary { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnPrimary { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on primaryContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnPrimaryContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on inversePrimary { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on secondary { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnSecondary { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on secondaryContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnSecondaryContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on tertiary { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnTertiary { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on tertiaryContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnTertiaryContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on error { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnError { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on errorContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnErrorContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on surface { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnSurface { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnSurfaceVariant { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on surfaceContainerLowest { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on surfaceContainerLow { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on surfaceContainer { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on surfaceContainerHigh { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on surfaceContainerHighest { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on outline { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on outlineVariant { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on inverseSurface { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on textOnInverseSurface { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on windowBackground { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on shadow { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on scrim { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on success { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on warning { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }
    Behavior on muted { enabled: theme.transitionMs > 0; ColorAnimation { duration: theme.transitionMs } }

    // The colour with the given opacity (0..1).
    function alpha(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

    // Fonts, registered by KitSetup::loadFonts() at start-up.
    readonly property string bodyFamily: "PublicSans"
    readonly property string displayFamily: "BricolageGrotesque"
    readonly property string iconFamily: "MaterialSymbolsRounded"
    readonly property string filledIconFamily: "MaterialSymbolsRoundedFilled"

    // Text styles: { family, weight, pixelSize (scaled), lineHeight (multiple of the size), font }.
    // AppText applies one: AppText { textStyle: Theme.titleMedium }.
    function textStyle(family, weight, size, lineHeight) {
        const pixels = Math.max(1, Math.round(size * theme.scale))
        return {
            family: family,
            weight: weight,
            pixelSize: pixels,
            lineHeight: lineHeight,
            font: Qt.font({ family: family, weight: weight, pixelSize: pixels })
        }
    }
    readonly property var displayLarge: textStyle(displayFamily, Font.Bold, 48, 1.25)
    readonly property var headlineLarge: textStyle(displayFamily, Font.DemiBold, 30, 1.3)
    readonly property var titleMedium: textStyle(displayFamily, Font.DemiBold, 20, 1.5)
    readonly property var bodyLarge: textStyle(bodyFamily, Font.Normal, 16, 1.625)
    readonly property var labelMedium: textStyle(bodyFamily, Font.Medium, 14, 1.4)
    readonly property var caption: textStyle(bodyFamily, Font.Normal, 12, 1.33)
    readonly property var bodySmall: caption

    // Spacing and corner radii, scaled with the window.
    readonly property ThemeSpacing spacing: ThemeSpacing { scale: theme.scale }
    readonly property ThemeRadius radius: ThemeRadius { scale: theme.scale }

    // The scale for a window size: proportional to the 1280 x 800 design, kept between 0.75 and
    // 1.5 so that very small or very large windows stay usable. The root binds
    // Theme.scale: Theme.scaleFor(width, height).
    function scaleFor(width, height) {
        if (!(width > 0) || !(height > 0))
            return 1
        return Math.max(0.75, Math.min(1.5, Math.min(width / 1280, height / 800)))
    }

    // A length of the design, scaled: Theme.px(96).
    function px(value) {
        return value * theme.scale
    }

    // Durations of the controls' own motion; 0 while motion is reduced.
    readonly property int hoverMs: reducedMotion ? 0 : 180
    readonly property int shimmerMs: 1500
    // How long a wait lasts before its loading indicator or skeleton shows (AppDelayedLoader).
    readonly property int loadingIndicatorDelayMs: 400
}
