import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// A centred empty state: icon (secondary colour), title, optional message and a primary button
// when `actionLabel` is set and `hasAction`.
Item {
    id: root

    property string iconName: "info"
    property string title
    property string message
    property string actionLabel
    property bool hasAction: false
    signal actionRequested()

    implicitWidth: column.implicitWidth + 2 * Theme.spacing.xl
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.xl

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(Theme.px(480), root.width - 2 * Theme.spacing.xl)
        spacing: Theme.spacing.md

        AppIcon {
            name: root.iconName
            size: Theme.px(64)
            color: Theme.secondary
            Layout.alignment: Qt.AlignHCenter
        }
        AppText {
            text: root.title
            textStyle: Theme.titleMedium
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        AppText {
            text: root.message
            color: Theme.textOnSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            visible: root.message !== ""
            Layout.fillWidth: true
        }
        AppButton {
            text: root.actionLabel
            visible: root.hasAction && root.actionLabel !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacing.sm
            onClicked: root.actionRequested()
        }
    }
}
