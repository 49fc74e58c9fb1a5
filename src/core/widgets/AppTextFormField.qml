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
    // What a screen reader calls the field: its label, else its hint.
    property string accessibleName: root.label !== "" ? root.label : root.hint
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
        color: Theme.textOnSurface
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.textOnPrimaryContainer
        font: Theme.bodyLarge.font
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: TextInput.AlignLeft
        // Padding is physical: swap the icon room when the layout is mirrored.
        readonly property real startRoom: Theme.spacing.md + (leading.visible ? leading.width + Theme.spacing.sm : 0)
        readonly property real endRoom: Theme.spacing.md + (trailing.visible ? trailing.width : 0)
        leftPadding: field.LayoutMirroring.enabled ? field.endRoom : field.startRoom
        rightPadding: field.LayoutMirroring.enabled ? field.startRoom : field.endRoom
        Accessible.name: root.accessibleName
        // Once a screen reader is active, Qt 6.4 blanks the name of a field whose attached
        // passwordEdit flag is set, so a password field would be read without its label. The
        // role still says "password" (it follows the echo mode), so the flag is kept off.
        Accessible.onPasswordEditChanged: {
            if (field.Accessible.passwordEdit)
                field.Accessible.passwordEdit = false
        }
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

        // Own hint text: it keeps to the padding of a mirrored field, which the built-in one does not.
        AppText {
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            text: root.hint
            visible: field.text === "" && field.preeditText === ""
            color: Theme.alpha(Theme.textOnSurface, 0.5)
            font: Theme.bodyLarge.font
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            Accessible.ignored: true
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
        // A field's error is said when it appears; help text is read with the field.
        Accessible.role: root.hasError ? Accessible.AlertMessage : Accessible.StaticText
    }
}
