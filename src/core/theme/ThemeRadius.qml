import QtQml

// Theme.radius: the corner radii of the design, scaled with the window (a pill stays round).
QtObject {
    property real scale: 1

    readonly property real sm: 8 * scale
    readonly property real md: 12 * scale
    readonly property real lg: 16 * scale
    readonly property real pill: 999
}
