import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// One level of the location cascade: a plain or searchable drop-down over the level's options,
// "Loading…" as the hint while its list loads, the level's error or "No options available." under
// it, and Retry after a failed list. `selected(option)` carries { value, label }, or null when the
// choice was cleared.
ColumnLayout {
    id: root

    property string label
    property string hint
    // { status, items: [{ value, label }], errorMessage }, as LocationsState gives it.
    property var level: ({ status: LocationStatus.Initial, items: [], errorMessage: "" })
    property var selectedId: null
    property bool fieldEnabled: true
    property bool searchable: false
    signal selected(var option)
    signal retryRequested()

    readonly property var items: root.level && root.level.items ? root.level.items : []
    readonly property int status: root.level ? root.level.status : LocationStatus.Initial
    readonly property bool canOpen: root.fieldEnabled && root.status !== LocationStatus.Loading
                                    && root.items.length > 0
    readonly property string shownHint: root.fieldEnabled && root.status === LocationStatus.Loading
                                        ? Texts.s.locationsLoading : root.hint
    readonly property string errorText: {
        if (!root.fieldEnabled)
            return ""
        if (root.status === LocationStatus.Error) {
            const message = root.level.errorMessage || ""
            return message.trim() !== "" ? message : Texts.s.locationsLoadFailed
        }
        return root.status === LocationStatus.Empty ? Texts.s.locationsEmpty : ""
    }
    // Shown only while the level holds the chosen option.
    readonly property var shownValue: root.optionOf(root.selectedId) ? root.selectedId : undefined
    readonly property bool showsRetry: root.fieldEnabled && root.status === LocationStatus.Error

    function optionOf(id) {
        if (id === null || id === undefined)
            return null
        for (let i = 0; i < root.items.length; ++i) {
            if (root.items[i].value === id)
                return root.items[i]
        }
        return null
    }

    spacing: Theme.spacing.xs
    enabled: root.fieldEnabled

    AppDropdownField {
        objectName: root.objectName + "Plain"
        visible: !root.searchable
        Layout.fillWidth: true
        label: root.label
        hint: root.shownHint
        model: root.items
        value: root.shownValue
        errorText: root.errorText
        clearable: true
        canOpen: root.canOpen
        onActivated: value => root.selected(root.optionOf(value))
        onCleared: root.selected(null)
    }
    AppSearchableDropdownField {
        objectName: root.objectName + "Searchable"
        visible: root.searchable
        Layout.fillWidth: true
        label: root.label
        hint: root.shownHint
        model: root.items
        value: root.shownValue
        errorText: root.errorText
        clearable: true
        canOpen: root.canOpen
        onActivated: value => root.selected(root.optionOf(value))
        onCleared: root.selected(null)
    }
    AppButton {
        objectName: root.objectName + "Retry"
        visible: root.showsRetry
        variant: "text"
        iconName: "refresh"
        text: Texts.s.retry
        Layout.alignment: Qt.AlignRight
        onClicked: root.retryRequested()
    }
}
