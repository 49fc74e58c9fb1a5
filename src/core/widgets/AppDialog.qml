import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tallowmere.Kit

// A modal dialog. `variant` "info": icon (tertiary), title, message and one "OK" button.
// `variant` "confirm": a cancel text button answering false and a confirm button answering true;
// `destructive` makes the icon the error colour and the confirm button an outline one.
// `answered(result)` reports the choice: true, false, or undefined when closed any other way
// (Escape, a click outside), which callers treat as no.
Popup {
    id: root

    property string variant: "info"
    property string title
    property string message
    property string iconName: root.variant === "confirm" ? "help" : "info"
    property bool destructive: false
    property string confirmLabel: Texts.s.ok
    property string cancelLabel: Texts.s.cancel
    signal answered(var result)

    property bool _answered: false

    function answer(result) {
        root._answered = true
        root.close()
        root.answered(result)
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(Theme.px(440), (parent ? parent.width : Theme.px(440)) - 2 * Theme.spacing.xl)
    padding: Theme.spacing.xl
    onAboutToShow: root._answered = false
    onClosed: {
        if (!root._answered)
            root.answered(undefined)
    }

    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.4) }

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radius.lg
        border.width: Theme.dark ? 1 : 0
        border.color: Theme.outlineVariant
    }

    // A popup is not an item, so its content carries what a screen reader announces.
    contentItem: ColumnLayout {
        spacing: Theme.spacing.lg
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        Accessible.description: root.message

        AppIcon {
            name: root.iconName
            size: Theme.px(32)
            color: root.destructive ? Theme.error : Theme.tertiary
            Layout.alignment: Qt.AlignHCenter
        }
        AppText {
            text: root.title
            textStyle: Theme.titleMedium
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            visible: root.title !== ""
        }
        AppText {
            text: root.message
            textStyle: Theme.bodyLarge
            color: Theme.textOnSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            visible: root.message !== ""
        }
        RowLayout {
            spacing: Theme.spacing.sm
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: Theme.spacing.sm

            AppButton {
                objectName: "dialogCancel"
                variant: "text"
                text: root.cancelLabel
                visible: root.variant === "confirm"
                onClicked: root.answer(false)
            }
            AppButton {
                objectName: "dialogConfirm"
                focus: true
                variant: root.variant === "confirm" && root.destructive ? "outline" : "primary"
                text: root.variant === "confirm" ? root.confirmLabel : Texts.s.ok
                onClicked: root.answer(root.variant === "confirm" ? true : undefined)
            }
        }
    }
}
