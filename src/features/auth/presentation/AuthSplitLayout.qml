import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Tallowmere.Kit

// The sign-in, registration and password-reset layout: a centred, scrollable form column no
// wider than `maximumFormWidth`, and from 900 units of width on, the picture as the other half.
Item {
    id: root

    property real maximumFormWidth: 420
    property url imageSource
    default property alias formContent: formColumn.data
    readonly property bool split: root.width >= 900

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            contentWidth: width
            contentHeight: formArea.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Item {
                id: formArea
                width: scroller.width
                height: Math.max(scroller.height,
                                 formColumn.implicitHeight + 2 * Theme.spacing.xxl)

                ColumnLayout {
                    id: formColumn
                    width: Math.min(Theme.px(root.maximumFormWidth),
                                    parent.width - 2 * Theme.spacing.xl)
                    anchors.centerIn: parent
                    spacing: Theme.spacing.lg
                }
            }
        }

        Item {
            visible: root.split
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            Item {
                anchors.fill: parent
                anchors.margins: Theme.spacing.lg

                Rectangle {
                    id: mask
                    anchors.fill: parent
                    radius: Theme.radius.lg
                    color: Theme.surfaceContainerHighest
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    // Decoded at the size shown, as the role cards' pictures are.
                    source: width > 0 && height > 0 ? root.imageSource : ""
                    sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                    sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: false
                }
                // Rounded corners: the picture is drawn through the rounded rectangle.
                OpacityMask {
                    anchors.fill: parent
                    source: picture
                    maskSource: mask
                    visible: picture.status === Image.Ready
                    Accessible.ignored: true
                }
            }
        }
    }
}
