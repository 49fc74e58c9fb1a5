import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// One role on the welcome screen: a 3:4 picture (cover-fit, from its top), the role's name and
// a full-width primary button.
AppCard {
    id: root

    property string roleName
    property string buttonText
    property url imageSource
    property alias button: button

    signal chosen()

    width: Theme.px(260)
    implicitHeight: content.implicitHeight + 2 * root.padding

    ColumnLayout {
        id: content
        width: root.width - 2 * root.padding
        spacing: Theme.spacing.md

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: width * 4 / 3
            radius: Theme.radius.sm
            color: Theme.surfaceContainerHighest
            clip: true

            Image {
                anchors.fill: parent
                // Decoded at the size shown, not the file's (several times larger); not before
                // the card has its size, so the file is never decoded whole first.
                source: width > 0 ? root.imageSource : ""
                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                fillMode: Image.PreserveAspectCrop
                verticalAlignment: Image.AlignTop
                asynchronous: true
                Accessible.ignored: true
            }
        }
        AppText {
            Layout.fillWidth: true
            text: root.roleName
            textStyle: Theme.titleMedium
            horizontalAlignment: Text.AlignHCenter
        }
        AppButton {
            id: button
            fullWidth: true
            text: root.buttonText
            onClicked: root.chosen()
        }
    }
}
