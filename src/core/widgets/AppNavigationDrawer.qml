import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tallowmere.Kit

// The navigation drawer of narrow windows: the logo, a divider and the destinations. `model` is a
// list of { label, iconName } (the three shell destinations by default); `currentIndex` marks the
// current one. Choosing a destination closes the drawer first, then emits
// `destinationSelected(index)`. It slides in from the leading edge (the right in Arabic).
Drawer {
    id: root

    property int currentIndex: 0
    property var model: [
        { label: Texts.s.navHome, iconName: "home" },
        { label: Texts.s.navMyBooks, iconName: "menu_book" },
        { label: Texts.s.navProfile, iconName: "person" }
    ]
    signal destinationSelected(int index)

    function select(index) {
        root.close()
        root.destinationSelected(index)
    }

    edge: Texts.rightToLeft ? Qt.RightEdge : Qt.LeftEdge
    width: Math.min(Theme.px(300), (parent ? parent.width : Theme.px(300)) * 0.8)
    height: parent ? parent.height : 0
    padding: 0
    focus: true

    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.4) }

    background: Rectangle {
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 0
        LayoutMirroring.enabled: Texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        AppLogo {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(32)
            Layout.margins: Theme.spacing.lg
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.outlineVariant
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: Theme.spacing.sm
            model: root.model
            currentIndex: root.currentIndex
            keyNavigationEnabled: true
            focus: true
            interactive: false
            spacing: Theme.spacing.xs
            Keys.onReturnPressed: root.select(list.currentIndex)
            Keys.onEnterPressed: root.select(list.currentIndex)
            Keys.onSpacePressed: root.select(list.currentIndex)

            delegate: ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: entry.index === root.currentIndex
                width: ListView.view.width - 2 * Theme.spacing.md
                x: Theme.spacing.md
                height: Theme.px(52)
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.MenuItem
                Accessible.name: entry.modelData.label
                Accessible.onPressAction: root.select(entry.index)
                onClicked: root.select(entry.index)

                background: Rectangle {
                    radius: Theme.radius.pill
                    color: entry.selected ? Theme.primaryContainer
                         : entry.hovered ? Theme.alpha(Theme.textOnSurface, 0.06) : "transparent"
                    border.width: entry.ListView.isCurrentItem && list.activeFocus ? 2 : 0
                    border.color: Theme.primary
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing.md
                    AppIcon {
                        name: entry.modelData.iconName
                        filled: entry.selected
                        color: entry.selected ? Theme.textOnPrimaryContainer : Theme.textOnSurfaceVariant
                    }
                    AppText {
                        text: entry.modelData.label
                        textStyle: Theme.labelMedium
                        font.weight: entry.selected ? Font.DemiBold : Font.Medium
                        color: entry.selected ? Theme.textOnPrimaryContainer : Theme.textOnSurface
                        wrapMode: Text.NoWrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
