import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Hosts the three top-level destinations. Each branch keeps the page it last showed.
// 600 px and wider: navigation rail; narrower: top bar with a drawer.
Item {
    id: root
    objectName: "appNavShell"

    property string location
    property var params: ({})
    property var query: ({})

    readonly property bool railLayout: root.width >= 600
    readonly property var destinations: [
        { label: Texts.s.navHome, iconName: "home" },
        { label: Texts.s.navMyBooks, iconName: "menu_book" },
        { label: Texts.s.navProfile, iconName: "person" }
    ]

    function select(index) {
        AppRouter.goBranch(index)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Navigation rail
        Rectangle {
            id: rail
            objectName: "navigationRail"
            visible: root.railLayout
            Layout.fillHeight: true
            Layout.preferredWidth: 96
            color: Theme.windowBackground

            Column {
                anchors.top: parent.top
                anchors.topMargin: Theme.spacing.lg
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spacing.sm
                width: parent.width

                AppLogo {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                }
                Item { width: 1; height: 16 - parent.spacing }
                ConnectivityIndicator {
                    objectName: "connectivityIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Item { width: 1; height: Theme.spacing.lg }

                Repeater {
                    model: root.destinations
                    delegate: RailDestination {
                        required property var modelData
                        required property int index
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: modelData.label
                        iconName: modelData.iconName
                        selected: AppRouter.branchIndex === index
                        onActivated: root.select(index)
                    }
                }
            }
        }
        Rectangle {
            visible: root.railLayout
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.outlineVariant
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            AppAppBar {
                objectName: "shellAppBar"
                visible: !root.railLayout
                Layout.fillWidth: true
                title: root.destinations[AppRouter.branchIndex].label
                showMenuButton: true
                onMenuRequested: drawer.open()
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: AppRouter.branchIndex

                Repeater {
                    model: 3
                    delegate: Loader {
                        required property int index
                        readonly property var page: AppRouter.branchPages[index]
                        source: page.source
                        onLoaded: {
                            item.location = page.location
                            item.params = page.params
                        }
                    }
                }
            }
        }
    }

    AppNavigationDrawer {
        id: drawer
        height: root.height
        model: root.destinations
        currentIndex: AppRouter.branchIndex
        onDestinationSelected: index => root.select(index)
    }
}
