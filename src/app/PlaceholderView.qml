import QtQuick
import QtQuick.Controls.Basic
import Tallowmere.Kit
import Tallowmere.App

// Stands in for a screen that has not been built yet: its title, and a way on.
Item {
    id: root

    property string location
    property var params: ({})
    property var query: ({})
    property string screenTitle: root.location

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacing.lg
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, 520)

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.screenTitle
            textStyle: Theme.titleMedium
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.s.comingSoon
            textStyle: Theme.bodyLarge
            color: Theme.muted
        }
    }
}
