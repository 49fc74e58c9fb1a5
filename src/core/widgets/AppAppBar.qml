import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// A flat top bar on the window background with a title in titleMedium. `showMenuButton` adds the
// navigation-menu button (signal `menuRequested`); `showBackButton` adds a back arrow, mirrored
// in right-to-left layouts (signal `backRequested`, tooltip `backTooltip`); children are placed as
// actions at the end.
Rectangle {
    id: root

    property string title
    property bool showMenuButton: false
    property bool showBackButton: false
    property string backTooltip: Texts.s.back
    default property alias actions: actionsRow.data
    readonly property alias backButton: backButton
    signal menuRequested()
    signal backRequested()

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
        AppIconButton {
            id: backButton
            objectName: "appBarBackButton"
            visible: root.showBackButton
            iconName: "arrow_back"
            mirrorIcon: true
            tooltip: root.backTooltip
            onClicked: root.backRequested()
        }
        AppText {
            text: root.title
            textStyle: Theme.titleMedium
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: root.showMenuButton || root.showBackButton ? 0 : Theme.spacing.sm
            Accessible.role: Accessible.Heading
        }
        Row {
            id: actionsRow
            spacing: Theme.spacing.xs
        }
    }
}
