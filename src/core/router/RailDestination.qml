import QtQuick
import Tallowmere.Kit

// One destination of the navigation rail: icon in a rounded indicator, label always shown.
Item {
    id: root

    property string label
    property string iconName
    property bool selected: false
    signal activated()

    width: 80
    height: 64
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTab
    Accessible.name: root.label
    Accessible.selectable: true
    Accessible.selected: root.selected
    Accessible.onPressAction: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onSpacePressed: root.activated()
    // Up and Down walk the rail, as in any vertical list; they stop at its ends.
    readonly property bool railDestination: true
    function focusIfDestination(item) {
        if (item && item.railDestination === true)
            item.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onUpPressed: root.focusIfDestination(root.nextItemInFocusChain(false))
    Keys.onDownPressed: root.focusIfDestination(root.nextItemInFocusChain(true))

    Rectangle {
        id: indicator
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        width: 56
        height: 32
        radius: 12
        color: root.selected ? Theme.primaryContainer
                             : (mouse.containsMouse || root.activeFocus ? Theme.alpha(Theme.textOnSurface, 0.08) : "transparent")
        // The ring shows the focus on the selected destination too, whose fill never changes.
        border.width: root.activeFocus ? 2 : 0
        border.color: Theme.primary
        AppIcon {
            anchors.centerIn: parent
            name: root.iconName
            filled: root.selected
            size: 24
            color: root.selected ? Theme.textOnPrimaryContainer : Theme.textOnSurfaceVariant
        }
    }
    Text {
        anchors.top: indicator.bottom
        anchors.topMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        textFormat: Text.PlainText
        font.family: Theme.bodyFamily
        font.pixelSize: Theme.caption.pixelSize
        font.weight: root.selected ? 600 : 500
        color: root.selected ? Theme.primary : Theme.textOnSurfaceVariant
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
