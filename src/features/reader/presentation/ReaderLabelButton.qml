import QtQuick
import QtQuick.Templates as T
import Tallowmere.Kit

// A label button of the reader's top bar: an icon (mirrored in right-to-left layouts when it
// points a direction, filled on request) and a label, both in `tint`.
T.AbstractButton {
    id: root

    property string iconName
    property bool mirrorIcon: false
    property bool filledIcon: false
    property color tint: Theme.primary

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: Theme.spacing.sm
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(Theme.px(40), implicitContentHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    // A screen reader's "activate" arrives here, not through the template's own press.
    Accessible.onPressAction: {
        if (root.enabled)
            root.clicked()
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: Theme.radius.md
        color: root.down ? Theme.alpha(Theme.textOnSurface, 0.12)
             : root.hovered ? Theme.alpha(Theme.textOnSurface, 0.08) : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.primary
    }
    contentItem: Row {
        spacing: Theme.spacing.xs
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            filled: root.filledIcon
            mirror: root.mirrorIcon
            size: Theme.px(18)
            color: root.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textStyle: Theme.labelMedium
            color: root.tint
            wrapMode: Text.NoWrap
        }
    }
}
