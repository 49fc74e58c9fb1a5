import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tallowmere.Kit

// The standard button. `variant`: "primary" (filled), "outline" or "text". The action is the
// `clicked` signal; set `hasAction: false` when there is none, which disables the button. While
// `loading`, a spinner replaces the label and presses, Space and Enter do nothing, yet the button
// keeps its colours. `iconName` puts an 18-unit icon before the label.
T.AbstractButton {
    id: root

    property string variant: "primary"
    property string iconName
    property bool loading: false
    property bool hasAction: true
    property bool fullWidth: false
    // True while presses are swallowed (loading or no action).
    readonly property bool blocked: root.loading || !root.hasAction
    readonly property bool looksEnabled: root.enabled && root.hasAction

    readonly property color contentColor: {
        if (!root.looksEnabled)
            return Theme.alpha(Theme.textOnSurface, 0.38)
        return root.variant === "primary" ? Theme.textOnPrimary : Theme.primary
    }

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: Theme.px(44)
    implicitWidth: Math.max(Theme.px(64), contentRow.implicitWidth + leftPadding + rightPadding)
    // Full width: the parent's width, or the whole cell inside a layout.
    width: root.fullWidth && root.parent ? root.parent.width : implicitWidth
    Layout.fillWidth: root.fullWidth
    leftPadding: root.variant === "text" ? Theme.spacing.md : Theme.spacing.xl
    rightPadding: root.leftPadding
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    // A screen reader's "activate" arrives here, not through the template's own press.
    Accessible.onPressAction: {
        if (root.enabled && !root.blocked)
            root.clicked()
    }

    Keys.priority: Keys.BeforeItem
    Keys.onPressed: event => {
        const activation = event.key === Qt.Key_Space || event.key === Qt.Key_Return
                || event.key === Qt.Key_Enter
        if (!activation)
            return
        event.accepted = true
        if (!root.blocked && !event.isAutoRepeat)
            root.clicked()
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Space)
            event.accepted = true
    }

    background: Rectangle {
        radius: Theme.radius.pill
        color: {
            if (root.variant !== "primary")
                return root.hovered && root.looksEnabled && !root.blocked
                        ? Theme.alpha(Theme.primary, 0.08) : "transparent"
            if (!root.looksEnabled)
                return Theme.alpha(Theme.textOnSurface, 0.12)
            return root.down ? Qt.darker(Theme.primary, 1.1)
                             : root.hovered && !root.blocked ? Qt.lighter(Theme.primary, 1.12)
                                                             : Theme.primary
        }
        border.width: root.variant === "outline" ? 1 : 0
        border.color: root.looksEnabled ? Theme.primary : Theme.outline

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: Theme.radius.pill
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
            visible: root.visualFocus
        }
    }

    contentItem: Item {
        implicitWidth: contentRow.implicitWidth
        implicitHeight: contentRow.implicitHeight

        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: Theme.spacing.sm
            visible: !root.loading

            AppIcon {
                name: root.iconName
                visible: root.iconName !== ""
                size: Theme.px(18)
                color: root.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                text: root.text
                textStyle: Theme.labelMedium
                color: root.contentColor
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        // Made only while loading: every button would otherwise keep a spinner's canvas.
        Loader {
            anchors.centerIn: parent
            active: root.loading
            sourceComponent: AppLoader {
                size: Theme.px(20)
                strokeWidth: 2 * Theme.scale
                color: root.variant === "primary" ? Theme.textOnPrimary : Theme.primary
            }
        }
    }

    // Swallows pointer presses while blocked, before the button sees them.
    MouseArea {
        anchors.fill: parent
        enabled: root.blocked
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.ArrowCursor
    }
}
