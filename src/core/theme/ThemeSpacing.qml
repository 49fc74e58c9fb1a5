import QtQml

// Theme.spacing: the gaps of the design, scaled with the window. A type of its own, so that
// tooling knows its members.
QtObject {
    property real scale: 1

    readonly property real xs: 4 * scale
    readonly property real sm: 8 * scale
    readonly property real md: 12 * scale
    readonly property real lg: 16 * scale
    readonly property real xl: 24 * scale
    readonly property real xxl: 32 * scale
    readonly property real xxxl: 48 * scale
}
