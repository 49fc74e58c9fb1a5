import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tallowmere.Kit

// Asks before an installed book is deleted from the device. `answered(true)` only on "Remove
// download"; Cancel, the close icon and any other dismissal count as no.
Popup {
    id: root

    property var book: null
    signal answered(bool confirmed)
    property bool _answered: false

    function showFor(book) {
        root.book = book
        root._answered = false
        root.open()
    }
    function answer(result) {
        if (root._answered)
            return
        root._answered = true
        root.close()
        root.answered(result)
    }

    objectName: "removeDownloadDialog"
    parent: T.Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: Math.min(Theme.px(420), parent ? parent.width - 2 * Theme.spacing.xl : Theme.px(420))
    padding: Theme.spacing.xl
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: root.answer(false)
    // The app's scrim, as its other dialogs have.
    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.4) }
    background: Rectangle { color: Theme.surface; radius: Theme.radius.lg }

    // A popup is not an item, so its content carries what a screen reader announces.
    contentItem: Item {
        implicitHeight: column.implicitHeight
        Accessible.role: Accessible.Dialog
        Accessible.name: Texts.s.removeDownloadTitle

        ColumnLayout {
            id: column
            width: parent.width
            spacing: Theme.spacing.md

            BookCoverThumbnail {
                Layout.preferredWidth: Theme.px(56)
                Layout.preferredHeight: Theme.px(74)
                coverColor: root.book ? root.book.coverColor : Theme.primary
                iconSize: Theme.px(22)
            }
            AppText {
                Layout.fillWidth: true
                text: Texts.s.removeDownloadTitle
                textStyle: Theme.titleMedium
                wrapMode: Text.Wrap
            }
            AppText {
                Layout.fillWidth: true
                text: Texts.s.removeDownloadMessage
                color: Theme.textOnSurfaceVariant
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.sm
                spacing: Theme.spacing.sm
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "removeDownloadCancel"
                    variant: "outline"
                    text: Texts.s.removeDownloadCancel
                    onClicked: root.answer(false)
                }
                AppButton {
                    objectName: "removeDownloadConfirm"
                    text: Texts.s.removeDownloadConfirm
                    onClicked: root.answer(true)
                }
            }
        }
        AppIconButton {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: -Theme.spacing.md
            iconName: "close"
            tooltip: Texts.s.removeDownloadClose
            onClicked: root.answer(false)
        }
    }
}
