import QtQuick
import Tallowmere.Kit

// A one-line pill label. `variant`: "neutral", "success", "warning", "error" or "tertiary".
// A `tappable` badge emits `clicked`; when also `selected` it is drawn in the full colour.
Rectangle {
    id: root

    property string text
    property string variant: "neutral"
    property string iconName
    property bool tappable: false
    property bool selected: false
    signal clicked()

    // The variant's colour: text and icon, and the background at 12 %.
    readonly property color tone: {
        switch (root.variant) {
        case "success": return Theme.secondary
        case "warning": return Theme.tertiary
        case "error": return Theme.error
        case "tertiary": return Theme.tertiary
        default: return Theme.textOnSurface
        }
    }
    readonly property bool filled: root.tappable && root.selected
    readonly property color contentColor: root.filled ? Theme.textOnPrimary : root.tone

    implicitWidth: row.implicitWidth + 2 * Theme.spacing.md
    implicitHeight: Math.max(Theme.px(24), row.implicitHeight + Theme.spacing.xs)
    radius: height / 2
    // The pill's colour. With `drawsFill` off, something else draws the pill (a card draws it on
    // its face, under all of its texts) and the badge draws only its focus ring.
    readonly property color fill: root.filled ? root.tone : Theme.alpha(root.tone, 0.12)
    property bool drawsFill: true
    color: root.drawsFill ? root.fill : "transparent"
    border.width: root.activeFocus ? 2 : 0
    border.color: Theme.primary
    activeFocusOnTab: root.tappable
    Accessible.role: root.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.text
    // A screen reader's "activate" arrives here.
    Accessible.onPressAction: {
        if (root.tappable && root.enabled)
            root.clicked()
    }

    Keys.onPressed: event => {
        if (root.tappable && (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                              || event.key === Qt.Key_Enter)) {
            event.accepted = true
            root.clicked()
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing.xs

        AppIcon {
            name: root.iconName
            visible: root.iconName !== ""
            size: Theme.px(14)
            color: root.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        AppText {
            text: root.text
            textStyle: Theme.caption
            color: root.contentColor
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
