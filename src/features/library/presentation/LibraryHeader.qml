import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The top of the library page: title, count, last sync, the add-a-code button, search, tag chips
// and sort. With `placeholder` it shows the loading skeleton's values and reacts to nothing.
ColumnLayout {
    id: root

    property bool placeholder: false
    property int bookCount: 0
    // "Last synced 5m ago"; "" hides the line.
    property string syncedText: ""
    property var tags: []
    // What each tag's chip says, in the same order.
    property var tagLabels: []
    property string selectedTag: ""
    property int sort: LibrarySort.RecentlyAdded

    signal addCodeRequested()
    signal searchEdited(string text)
    signal tagSelected(string tag)
    signal sortChosen(int option)

    spacing: Theme.spacing.lg

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            spacing: Theme.spacing.xs
            AppText {
                text: Texts.s.libraryTitle
                textStyle: Theme.headlineLarge
            }
            AppText {
                objectName: root.placeholder ? "" : "libraryCount"
                text: Texts.current.libraryBooksCount(root.bookCount)
                color: Theme.textOnSurfaceVariant
            }
            AppText {
                objectName: root.placeholder ? "" : "librarySynced"
                visible: root.syncedText !== ""
                text: root.syncedText
                textStyle: Theme.caption
                color: Theme.textOnSurfaceVariant
            }
        }
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: root.placeholder ? "" : "libraryAddCode"
            variant: "outline"
            iconName: "add"
            text: Texts.s.libraryAddBookCode
            enabled: !root.placeholder
            onClicked: root.addCodeRequested()
        }
    }

    AppTextFormField {
        objectName: root.placeholder ? "" : "librarySearch"
        Layout.fillWidth: true
        leadingIconName: "search"
        hint: Texts.s.librarySearchHint
        enabled: !root.placeholder
        onEdited: (text) => root.searchEdited(text)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacing.md
        Flow {
            // A fixed base width: the flow's own width follows its wrapping, which would
            // otherwise send the row's layout round in a loop.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: Theme.spacing.sm
            Repeater {
                model: root.placeholder ? ["", "", "", "", ""] : root.tags
                delegate: AppBadge {
                    required property var modelData
                    required property int index
                    objectName: root.placeholder ? "" : "libraryTag_" + index
                    text: root.placeholder ? "Grade 0"
                        : root.tagLabels[index] ?? modelData
                    tappable: !root.placeholder
                    selected: !root.placeholder && modelData === root.selectedTag
                    variant: "tertiary"
                    onClicked: root.tagSelected(modelData)
                }
            }
        }
        AppDropdownField {
            objectName: root.placeholder ? "" : "librarySort"
            accessibleName: Texts.s.librarySortLabel
            Layout.fillWidth: false
            Layout.preferredWidth: Theme.px(200)
            Layout.alignment: Qt.AlignTop
            enabled: !root.placeholder
            model: [
                { value: LibrarySort.RecentlyAdded, label: Texts.s.librarySortRecentlyAdded },
                { value: LibrarySort.TitleAZ, label: Texts.s.librarySortTitleAZ }
            ]
            value: root.sort
            onActivated: (value) => root.sortChosen(value)
        }
    }
}
