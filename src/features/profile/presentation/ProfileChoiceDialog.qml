import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tallowmere.Kit

// A dialog of a few rows, one of them current (primary colour and a check mark); a row closes
// it with its value (`chosen`), "Cancel" or any other dismissal with nothing. The rows come from
// the host: {value, name, iconName, selected, accessibleName}.
Popup {
    id: root

    property string title
    property var options: []
    // Rows are named rowPrefix + value for tests and tools.
    property string rowPrefix
    signal chosen(string value)

    parent: T.Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(Theme.px(400), parent ? parent.width - 2 * Theme.spacing.xl : Theme.px(400))
    padding: Theme.spacing.xl
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.4) }
    background: Rectangle {
        color: Theme.surface
        radius: Theme.radius.lg
        border.width: Theme.dark ? 1 : 0
        border.color: Theme.outlineVariant
    }

    function choose(value) {
        root.close()
        root.chosen(value)
    }

    // A popup is not an item, so its content carries what a screen reader announces.
    contentItem: ColumnLayout {
        spacing: Theme.spacing.md
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title

        AppText {
            text: root.title
            textStyle: Theme.titleMedium
            Layout.fillWidth: true
        }
        // The rows are kept when the options change (a new theme or language), each reading
        // its option by position.
        Repeater {
            model: root.options.length
            delegate: T.AbstractButton {
                id: row
                required property int index
                readonly property var modelData: root.options[index] || ({})
                readonly property color tint: row.modelData.selected ? Theme.primary
                                                                     : Theme.textOnSurface
                objectName: root.rowPrefix + row.modelData.value
                focus: row.modelData.selected
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                implicitHeight: Math.max(Theme.px(52), line.implicitHeight + 2 * Theme.spacing.sm)
                leftPadding: Theme.spacing.md
                rightPadding: Theme.spacing.md
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.accessibleName
                Accessible.onPressAction: root.choose(row.modelData.value)
                Keys.onReturnPressed: root.choose(row.modelData.value)
                Keys.onEnterPressed: root.choose(row.modelData.value)
                onClicked: root.choose(row.modelData.value)

                background: Rectangle {
                    radius: Theme.radius.md
                    color: row.modelData.selected ? Theme.alpha(Theme.primary, 0.08)
                         : row.down ? Theme.alpha(Theme.textOnSurface, 0.10)
                         : row.hovered ? Theme.alpha(Theme.textOnSurface, 0.05) : "transparent"
                    border.width: row.visualFocus ? 2 : 0
                    border.color: Theme.primary
                }
                contentItem: RowLayout {
                    id: line
                    spacing: Theme.spacing.lg
                    AppIcon {
                        name: row.modelData.iconName
                        color: row.tint
                        Accessible.ignored: true
                    }
                    AppText {
                        text: row.modelData.name
                        color: row.tint
                        font: Qt.font({ family: Theme.bodyLarge.family,
                                        weight: row.modelData.selected ? Font.DemiBold
                                                                       : Font.Normal,
                                        pixelSize: Theme.bodyLarge.pixelSize })
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Accessible.ignored: true
                    }
                    AppIcon {
                        name: "check"
                        color: Theme.primary
                        visible: row.modelData.selected
                        Accessible.ignored: true
                    }
                }
            }
        }
        AppButton {
            objectName: root.rowPrefix + "cancel"
            variant: "text"
            text: Texts.s.profileCancel
            Layout.alignment: Qt.AlignRight
            onClicked: root.close()
        }
    }
}
