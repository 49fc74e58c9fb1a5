import QtQuick
import Tallowmere.Kit

// A tappable text in the caption style and the primary colour, with a hand cursor. Reachable by
// Tab; Space or Enter activates it.
AppText {
    id: root

    signal activated()

    textStyle: Theme.caption
    color: Theme.primary
    wrapMode: Text.NoWrap
    font.underline: root.activeFocus || linkArea.containsMouse
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.onPressAction: root.activated()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                || event.key === Qt.Key_Enter) {
            event.accepted = true
            root.activated()
        }
    }

    // An underline alone is too faint to find the focus by.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: Theme.radius.sm
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
        visible: root.activeFocus
    }
    MouseArea {
        id: linkArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
