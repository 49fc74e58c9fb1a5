import QtQuick
import Tallowmere.Kit

// The one toast host of a window: place it once over the content (anchors.fill: parent). It
// shows what `Toasts.showSuccess/showError/showInfo(message)` ask for, or what its own functions
// of the same names are given. A new toast replaces the shown one at once.
Item {
    id: root

    property int durationMs: 4000
    readonly property alias shown: bubble.visible
    property string currentKind
    property string currentMessage

    function show(kind, message) {
        root.currentKind = kind
        root.currentMessage = message
        bubble.visible = true
        hideTimer.restart()
    }
    function showSuccess(message) { root.show("success", message) }
    function showError(message) { root.show("error", message) }
    function showInfo(message) { root.show("info", message) }
    function dismiss() {
        hideTimer.stop()
        bubble.visible = false
    }

    z: 1000

    Connections {
        target: Toasts
        function onRequested(kind, message) { root.show(kind, message) }
    }

    Timer {
        id: hideTimer
        interval: root.durationMs
        onTriggered: bubble.visible = false
    }

    Rectangle {
        id: bubble
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing.xl
        width: Math.min(Theme.px(480), root.width - 2 * Theme.spacing.lg,
                        row.implicitWidth + 2 * Theme.spacing.lg)
        height: row.implicitHeight + 2 * Theme.spacing.md
        radius: Theme.radius.sm
        color: root.currentKind === "success" ? Theme.secondary
             : root.currentKind === "error" ? Theme.error : Theme.inverseSurface
        readonly property color contentColor: root.currentKind === "info" ? Theme.textOnInverseSurface
                                                                          : Theme.textOnPrimary
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.currentMessage

        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -3
            z: -1
            radius: parent.radius
            color: Theme.alpha(Theme.shadow, 0.15)
        }

        Row {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, bubble.width - 2 * Theme.spacing.lg)
            spacing: Theme.spacing.sm

            AppIcon {
                id: icon
                name: root.currentKind === "success" ? "check_circle"
                    : root.currentKind === "error" ? "error" : "info"
                size: Theme.px(20)
                color: bubble.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                text: root.currentMessage
                textStyle: Theme.labelMedium
                color: bubble.contentColor
                width: Math.min(implicitWidth, Theme.px(480) - 3 * Theme.spacing.lg - icon.width)
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: root.dismiss()
        }
    }
}
