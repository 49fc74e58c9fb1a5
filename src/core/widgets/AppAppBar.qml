import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// A flat top bar on the window background with a title in titleMedium. `showMenuButton` adds the
// navigation-menu button (signal `menuRequested`); children are placed as actions at the end.
Rectangle {
    id: root

    property string title
    property bool showMenuButton: false
    default property alias actions: actionsRow.data
    signal menuRequested()

    implicitHeight: Theme.px(64)
    color: Theme.windowBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing.sm
        anchors.rightMargin: Theme.spacing.lg
        spacing: Theme.spacing.sm

        AppIconButton {
            visible: root.showMenuButton
            iconName: "menu"
            tooltip: Texts.s.openMenu
            onClicked: root.menuRequested()
        }
        AppText {
            text: root.title
            textStyle: Theme.titleMedium
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: root.showMenuButton ? 0 : Theme.spacing.sm
            Accessible.role: Accessible.Heading
        }
        Row {
            id: actionsRow
            spacing: Theme.spacing.xs
        }
    }
}
