import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tallowmere.Kit

// "Choose your avatar": the role's four pictures in two columns; the current one on the
// primary-container colour with a primary ring and a check mark. A tile closes the dialog with
// its id (`chosen`); "Cancel" or any other dismissal chooses nothing.
Popup {
    id: root
    objectName: "profileAvatarDialog"

    // From the host: {id, source, selected, accessibleName}.
    property var options: []
    signal chosen(string id)

    function openWith() {
        root.open()
    }
    function choose(id) {
        root.close()
        root.chosen(id)
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(Theme.px(360) + 2 * Theme.spacing.xl,
                    parent ? parent.width - 2 * Theme.spacing.xl : Theme.px(420))
    padding: Theme.spacing.xl
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.4) }
    background: Rectangle {
        color: Theme.surface
        radius: Theme.radius.lg
        border.width: Theme.dark ? 1 : 0
        border.color: Theme.outlineVariant
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing.lg
        Accessible.role: Accessible.Dialog
        Accessible.name: Texts.s.profileChooseAvatar

        AppText {
            text: Texts.s.profileChooseAvatar
            textStyle: Theme.titleMedium
            Layout.fillWidth: true
        }
        GridLayout {
            columns: 2
            columnSpacing: Theme.spacing.md
            rowSpacing: Theme.spacing.md
            Layout.preferredWidth: Theme.px(360)
            Layout.maximumWidth: parent.width
            Layout.alignment: Qt.AlignHCenter

            // Four tiles kept for the dialog's life; each reads its option by position.
            Repeater {
                model: 4
                delegate: T.AbstractButton {
                    id: tile
                    required property int index
                    readonly property var modelData: root.options[index] || ({})
                    objectName: "avatarOption_" + (index + 1)
                    focus: modelData.selected
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    checkable: false
                    checked: modelData.selected
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.px(148)
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.accessibleName
                    Accessible.checkable: true
                    Accessible.checked: modelData.selected
                    Accessible.onPressAction: root.choose(modelData.id)
                    Keys.onReturnPressed: root.choose(modelData.id)
                    Keys.onEnterPressed: root.choose(modelData.id)
                    onClicked: root.choose(modelData.id)

                    background: Rectangle {
                        radius: Theme.radius.lg
                        color: tile.modelData.selected ? Theme.primaryContainer
                             : tile.hovered ? Theme.surfaceContainerHigh : Theme.surfaceContainer
                        border.width: tile.modelData.selected ? 3 : (tile.visualFocus ? 2 : 1)
                        border.color: tile.modelData.selected || tile.visualFocus
                                      ? Theme.primary : Theme.outlineVariant
                    }
                    contentItem: Item {
                        AppAvatar {
                            anchors.centerIn: parent
                            size: Theme.px(104)
                            source: tile.modelData.source
                            Accessible.ignored: true
                        }
                        // The check mark at the tile's top end corner.
                        Rectangle {
                            visible: tile.modelData.selected
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: Theme.spacing.sm
                            width: Theme.px(26)
                            height: Theme.px(26)
                            radius: width / 2
                            color: Theme.primary
                            AppIcon {
                                anchors.centerIn: parent
                                name: "check"
                                size: Theme.px(18)
                                color: Theme.textOnPrimary
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
        AppButton {
            objectName: "avatarDialogCancel"
            variant: "text"
            text: Texts.s.profileCancel
            Layout.alignment: Qt.AlignRight
            onClicked: root.close()
        }
    }
}
