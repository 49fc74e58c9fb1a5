import QtQuick
import QtQuick.Controls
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
        spacing: Theme.spacingLg
        width: Math.min(parent.width - 2 * Theme.spacingXxl, 520)

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.screenTitle
            font.family: Theme.displayFamily
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.DemiBold
            color: Theme.textOnSurface
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.s.comingSoon
            font.family: Theme.bodyFamily
            font.pixelSize: Theme.bodyLarge.pixelSize
            color: Theme.muted
        }
    }
}
