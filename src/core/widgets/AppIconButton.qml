import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tallowmere.Kit

// A round icon-only button with a tooltip that also names it for assistive technology.
T.AbstractButton {
    id: root

    property string iconName
    property string tooltip
    property bool mirrorIcon: false
    property color iconColor: Theme.textOnSurfaceVariant
    property real iconSize: Theme.px(22)

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitWidth: Theme.px(40)
    implicitHeight: Theme.px(40)
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip
    // A screen reader's "activate" arrives here, not through the template's own press.
    Accessible.onPressAction: {
        if (root.enabled)
            root.clicked()
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: width / 2
        color: root.down ? Theme.alpha(Theme.textOnSurface, 0.12)
             : root.hovered ? Theme.alpha(Theme.textOnSurface, 0.08) : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.primary
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: root.iconName
            size: root.iconSize
            mirror: root.mirrorIcon
            color: root.enabled ? root.iconColor : Theme.alpha(Theme.textOnSurface, 0.38)
        }
    }

    ToolTip {
        id: tip
        visible: root.tooltip !== "" && (root.hovered || root.visualFocus)
        delay: 500
        text: root.tooltip
        contentItem: AppText {
            text: tip.text
            textStyle: Theme.caption
            color: Theme.textOnInverseSurface
            wrapMode: Text.NoWrap
        }
        background: Rectangle {
            color: Theme.inverseSurface
            radius: Theme.radius.sm
        }
    }
}
