import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit

// The standard text field: an optional label above (labelMedium), a filled, outlined field
// (radius md; primary border 1.5 wide when focused, error colour with an error text), hint,
// help text, leading icon, optional trailing icon button (`trailingIconName`, `trailingTooltip`,
// signal `trailingClicked`), `obscured` for secrets and `inputMethodHints` for the keyboard kind.
// `edited(text)` reports every change the user makes.
ColumnLayout {
    id: root

    property string label
    property alias text: field.text
    property string hint
    property string helperText
    property string errorText
    property string leadingIconName
    property string trailingIconName
    property string trailingTooltip
    property bool obscured: false
    property alias inputMethodHints: field.inputMethodHints
    property alias maximumLength: field.maximumLength
    property alias validator: field.validator
    property alias readOnly: field.readOnly
    readonly property alias field: field
    readonly property bool hasError: root.errorText !== ""
    signal edited(string text)
    signal accepted()
    signal trailingClicked()

    spacing: Theme.spacing.xs

    function focusField() { field.forceActiveFocus() }

    AppText {
        text: root.label
        textStyle: Theme.labelMedium
        visible: root.label !== ""
        Layout.fillWidth: true
    }

    TextField {
        id: field
        Layout.fillWidth: true
        implicitHeight: Theme.px(48)
        echoMode: root.obscured ? TextInput.Password : TextInput.Normal
        placeholderText: root.hint
        placeholderTextColor: Theme.alpha(Theme.textOnSurface, 0.5)
        color: Theme.textOnSurface
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.textOnPrimaryContainer
        font: Theme.bodyLarge.font
        verticalAlignment: TextInput.AlignVCenter
        leftPadding: Theme.spacing.md + (leading.visible ? leading.width + Theme.spacing.sm : 0)
        rightPadding: Theme.spacing.md + (trailing.visible ? trailing.width : 0)
        Accessible.name: root.label !== "" ? root.label : root.hint
        Accessible.description: root.hasError ? root.errorText : root.helperText
        onTextEdited: root.edited(field.text)
        onAccepted: root.accepted()

        background: Rectangle {
            radius: Theme.radius.md
            color: root.enabled ? Theme.surface : Theme.alpha(Theme.textOnSurface, 0.04)
            border.width: field.activeFocus || root.hasError ? 1.5 : 1
            border.color: root.hasError ? Theme.error
                        : field.activeFocus ? Theme.primary : Theme.outline
        }

        AppIcon {
            id: leading
            name: root.leadingIconName
            visible: root.leadingIconName !== ""
            size: Theme.px(20)
            color: Theme.textOnSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing.md
        }
        AppIconButton {
            id: trailing
            iconName: root.trailingIconName
            tooltip: root.trailingTooltip
            visible: root.trailingIconName !== ""
            iconSize: Theme.px(20)
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.xs
            onClicked: root.trailingClicked()
        }
    }

    AppText {
        text: root.hasError ? root.errorText : root.helperText
        textStyle: Theme.caption
        color: root.hasError ? Theme.error : Theme.textOnSurfaceVariant
        visible: text !== ""
        Layout.fillWidth: true
    }
}
