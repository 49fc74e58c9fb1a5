import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit

// A labelled choice field. `model` is a list of { value, label }; `value` is the chosen value
// (undefined for none). `activated(value)` reports a choice by the user. With `clearable`, a
// chosen value can be removed (the clear button, or Delete / Backspace), reported by `cleared()`.
// While `canOpen` is false (nothing to choose yet) the list does not open.
ColumnLayout {
    id: root

    property string label
    // What a screen reader calls the box; the visible label unless the box has none.
    property string accessibleName: root.label
    property string hint
    property var model: []
    property var value
    property string errorText
    property bool clearable: false
    property bool canOpen: true
    readonly property bool hasChoice: combo.currentIndex >= 0
    readonly property alias combo: combo
    signal activated(var value)
    signal cleared()

    spacing: Theme.spacing.xs

    function syncIndex() {
        combo.currentIndex = Qt.binding(() => root.indexOfValue(root.value))
    }
    function indexOfValue(v) {
        for (let i = 0; i < root.model.length; ++i) {
            if (root.model[i].value === v)
                return i
        }
        return -1
    }

    AppText {
        text: root.label
        textStyle: Theme.labelMedium
        visible: root.label !== ""
        Layout.fillWidth: true
    }

    ComboBox {
        id: combo
        Layout.fillWidth: true
        implicitHeight: Theme.px(48)
        model: root.model
        textRole: "label"
        valueRole: "value"
        currentIndex: root.indexOfValue(root.value)
        // A new model makes the combo box pick its first entry by itself; the choice is the
        // owner's `value`, so the binding is put back once the model has settled.
        onCountChanged: Qt.callLater(root.syncIndex)
        displayText: currentIndex < 0 ? root.hint : currentText
        font: Theme.bodyLarge.font
        enabled: root.canOpen
        Accessible.name: root.accessibleName
        Accessible.description: root.errorText
        // A screen reader's "activate" opens the list (the box itself offers no press).
        Accessible.onPressAction: {
            if (combo.popup.visible)
                combo.popup.close()
            else if (combo.enabled)
                combo.popup.open()
        }
        onActivated: index => root.activated(root.model[index].value)
        Keys.onDeletePressed: event => {
            event.accepted = clearButton.visible
            if (clearButton.visible)
                root.cleared()
        }
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Backspace && clearButton.visible) {
                event.accepted = true
                root.cleared()
            }
        }

        background: Rectangle {
            radius: Theme.radius.md
            color: Theme.surface
            border.width: combo.activeFocus || root.errorText !== "" ? 1.5 : 1
            border.color: root.errorText !== "" ? Theme.error
                        : combo.activeFocus ? Theme.primary : Theme.outline
        }
        contentItem: AppText {
            // Room for the indicator and the clear button, on the end side.
            readonly property real endRoom: Theme.spacing.md
                                            + (clearButton.visible ? clearButton.width : 0)
            leftPadding: combo.mirrored ? endRoom : Theme.spacing.md
            rightPadding: combo.mirrored ? Theme.spacing.md : endRoom
            horizontalAlignment: Text.AlignLeft
            text: combo.displayText
            color: combo.currentIndex < 0 ? Theme.alpha(Theme.textOnSurface, 0.5) : Theme.textOnSurface
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        indicator: AppIcon {
            name: "expand_more"
            size: Theme.px(22)
            color: Theme.textOnSurfaceVariant
            x: combo.mirrored ? Theme.spacing.sm : combo.width - width - Theme.spacing.sm
            y: (combo.height - height) / 2
        }
        AppIconButton {
            id: clearButton
            objectName: "dropdownClearButton"
            visible: root.clearable && combo.currentIndex >= 0 && root.enabled
            iconName: "close"
            iconSize: Theme.px(18)
            implicitWidth: Theme.px(32)
            implicitHeight: Theme.px(32)
            // Says which field it clears; several clear buttons sit on one screen.
            tooltip: root.label !== "" ? Texts.s.clearNamedChoice.replace("{field}", () => root.label)
                                       : Texts.s.clearChoice
            x: combo.mirrored ? Theme.spacing.sm + Theme.px(26)
                              : combo.width - width - Theme.spacing.sm - Theme.px(26)
            y: (combo.height - height) / 2
            onClicked: root.cleared()
        }
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: combo.width
            // Names the entry for a screen reader; the content below draws it.
            text: modelData.label
            // A screen reader's "activate" chooses the entry, as a click does. Closing the list
            // destroys this entry, so it comes last.
            Accessible.onPressAction: {
                root.activated(modelData.value)
                combo.popup.close()
            }
            highlighted: combo.highlightedIndex === index
            contentItem: AppText {
                text: modelData.label
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: parent.highlighted ? Theme.alpha(Theme.primary, 0.10) : "transparent"
            }
        }
        popup: Popup {
            y: combo.height + Theme.spacing.xs
            width: combo.width
            implicitHeight: Math.min(contentItem.implicitHeight + 2 * padding, Theme.px(320))
            padding: Theme.spacing.xs
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: combo.popup.visible ? combo.delegateModel : null
                currentIndex: combo.highlightedIndex
            }
            background: Rectangle {
                color: Theme.surfaceContainerLow
                radius: Theme.radius.md
                border.color: Theme.outlineVariant
            }
        }
    }

    AppText {
        text: root.errorText
        textStyle: Theme.caption
        color: Theme.error
        visible: text !== ""
        Layout.fillWidth: true
    }
}
