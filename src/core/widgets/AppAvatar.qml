import QtQuick
import Tallowmere.Kit

// A circle on the surface-container colour with a picture from the application's assets, or a
// person icon when there is none.
Rectangle {
    id: root

    property url source
    property real size: Theme.px(48)

    implicitWidth: root.size
    implicitHeight: root.size
    width: root.size
    height: root.size
    radius: root.size / 2
    color: Theme.surfaceContainer
    border.width: 1
    border.color: Theme.outlineVariant

    Image {
        anchors.fill: parent
        anchors.margins: root.size * 0.06
        source: root.source
        fillMode: Image.PreserveAspectFit
        // Decoded at the size shown, so that no mipmaps are needed to scale it down.
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        smooth: true
        visible: status === Image.Ready
    }
    AppIcon {
        anchors.centerIn: parent
        name: "person"
        filled: true
        size: root.size * 0.6
        color: Theme.textOnSurfaceVariant
        visible: root.source.toString() === ""
    }
}
