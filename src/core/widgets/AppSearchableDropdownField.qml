import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit

// A labelled choice field the user can type into: the entries ({ value, label }) are filtered by
// their labels, case-insensitively. When `value` changes from outside the typed text resets to the
// label of the new value (empty when it has none). `activated(value)` reports a choice by the user.
// With `clearable`, a chosen value can be removed (the clear button, or erasing the text and
// pressing Enter), reported by `cleared()`. While `canOpen` is false the list does not open.
ColumnLayout {
    id: root

    property string label
    property string hint: Texts.s.searchHint
    property var model: []
    property var value
    property string errorText
    property bool clearable: false
    property bool canOpen: true
    readonly property bool hasChoice: root.labelOf(root.value) !== ""
    readonly property alias input: input
    signal cleared()
    readonly property var filtered: {
        const query = input.text.trim().toLowerCase()
        if (query === "" || query === root.labelOf(root.value).toLowerCase())
            return root.model
        return root.model.filter(entry => entry.label.toLowerCase().indexOf(query) >= 0)
    }
    signal activated(var value)

    spacing: Theme.spacing.xs

    function labelOf(v) {
        for (let i = 0; i < root.model.length; ++i) {
            if (root.model[i].value === v)
                return root.model[i].label
        }
        return ""
    }
    function choose(entry) {
        input.text = entry.label
        root.activated(entry.value)
    }
    function openList() {
        if (root.canOpen)
            suggestions.open()
    }

    onValueChanged: input.text = root.labelOf(root.value)
    onModelChanged: input.text = root.labelOf(root.value)

    // Typed text that chose nothing goes back to the chosen entry's label.
    Connections {
        target: input.field
        function onActiveFocusChanged() {
            if (!input.field.activeFocus && !suggestions.visible)
                input.text = root.labelOf(root.value)
        }
    }

    AppText {
        text: root.label
        textStyle: Theme.labelMedium
        visible: root.label !== ""
        Layout.fillWidth: true
    }

    AppTextFormField {
        id: input
        field.objectName: "searchInput"
        Layout.fillWidth: true
        hint: root.hint
        errorText: root.errorText
        enabled: root.canOpen
        readonly property bool showsClear: root.clearable && root.hasChoice
        trailingIconName: showsClear ? "close" : "expand_more"
        // Says which field it clears; several clear buttons sit on one screen.
        trailingTooltip: !showsClear ? Texts.s.showOptions
            : root.label !== "" ? Texts.s.clearNamedChoice.replace("{field}", () => root.label)
            : Texts.s.clearChoice
        onEdited: root.openList()
        onTrailingClicked: {
            if (input.showsClear) {
                suggestions.close()
                root.cleared()
            } else if (suggestions.visible) {
                suggestions.close()
            } else {
                root.openList()
            }
        }
        Keys.onDownPressed: {
            root.openList()
            if (suggestions.visible)
                list.forceActiveFocus()
        }
        onAccepted: {
            const query = input.text.trim()
            if (query === "") {
                if (root.clearable && root.hasChoice)
                    root.cleared()
            } else if (query.toLowerCase() !== root.labelOf(root.value).toLowerCase()
                       && root.filtered.length > 0) {
                root.choose(root.filtered[0])
            }
            suggestions.close()
        }
        accessibleName: root.label !== "" ? root.label : root.hint

        Popup {
            id: suggestions
            y: input.height
            width: input.width
            padding: Theme.spacing.xs
            implicitHeight: Math.min(Math.max(list.contentHeight, Theme.px(40)) + 2 * padding,
                                    Theme.px(280))
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            background: Rectangle {
                color: Theme.surfaceContainerLow
                radius: Theme.radius.md
                border.color: Theme.outlineVariant
            }
            contentItem: ListView {
                id: list
                clip: true
                model: root.filtered
                keyNavigationEnabled: true
                Keys.onReturnPressed: {
                    if (currentIndex >= 0) {
                        root.choose(root.filtered[currentIndex])
                        suggestions.close()
                    }
                }
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    highlighted: ListView.isCurrentItem
                    // Names the entry for a screen reader; the content below draws it.
                    text: modelData.label
                    // Choosing refilters the list, which destroys this entry: what it needs
                    // afterwards is taken first.
                    Accessible.onPressAction: {
                        const field = root
                        const popup = suggestions
                        field.choose(modelData)
                        popup.close()
                    }
                    contentItem: AppText {
                        text: modelData.label
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        color: parent.highlighted || parent.hovered ? Theme.alpha(Theme.primary, 0.10) : "transparent"
                    }
                    onClicked: {
                        root.choose(modelData)
                        suggestions.close()
                    }
                }
                AppText {
                    parent: list
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: Texts.s.noMatches
                    color: Theme.textOnSurfaceVariant
                }
            }
        }
    }
}
