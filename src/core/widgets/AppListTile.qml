import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tallowmere.Kit

// A settings row: leading icon, title (and optional subtitle), an optional trailing element
// (the children) and an optional action: with `hasAction` the row is focusable and a click,
// Enter or Space emits `activated`.
T.AbstractButton {
    id: root

    property string iconName
    property string title
    property string subtitle
    property bool hasAction: false
    default property alias trailing: trailingSlot.data
    signal activated()

    focusPolicy: root.hasAction ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: root.hasAction
    implicitHeight: Math.max(Theme.px(56), row.implicitHeight + 2 * Theme.spacing.sm)
    implicitWidth: row.implicitWidth + 2 * Theme.spacing.lg
    leftPadding: Theme.spacing.lg
    rightPadding: Theme.spacing.lg
    Accessible.role: root.hasAction ? Accessible.Button : Accessible.ListItem
    Accessible.name: root.title
    // Qt 6.4 offers every button template as a button whatever role QML gives it, so a row
    // without an action would be a button that Tab never reaches: it steps aside, and a screen
    // reader reads its texts instead.
    Accessible.ignored: !root.hasAction
    // A screen reader's "activate" arrives here, not through the template's own press.
    Accessible.onPressAction: {
        if (root.enabled && root.hasAction)
            root.clicked()
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: Theme.radius.md
        color: root.hasAction && root.down ? Theme.alpha(Theme.textOnSurface, 0.10)
             : root.hasAction && root.hovered ? Theme.alpha(Theme.textOnSurface, 0.05) : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.primary
    }

    contentItem: RowLayout {
        id: row
        spacing: Theme.spacing.lg

        AppIcon {
            name: root.iconName
            visible: root.iconName !== ""
            color: Theme.textOnSurfaceVariant
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            AppText {
                text: root.title
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            AppText {
                text: root.subtitle
                textStyle: Theme.caption
                color: Theme.textOnSurfaceVariant
                visible: root.subtitle !== ""
                Layout.fillWidth: true
            }
        }
        Item {
            id: trailingSlot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }

    onClicked: {
        if (root.hasAction)
            root.activated()
    }
}
