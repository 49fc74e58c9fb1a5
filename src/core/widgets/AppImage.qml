import QtQuick
import Tallowmere.Kit

// An image from a URL: a placeholder (image icon on the highest surface container) while it
// loads, the broken-image icon when it fails. `cacheKey` is reserved for the cover cache, which
// will resolve it to a local file before falling back to `source`.
Item {
    id: root

    property url source
    property string cacheKey
    property int fillMode: Image.PreserveAspectCrop
    property real radius: 0
    readonly property int status: image.status

    clip: true

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        fillMode: root.fillMode
        asynchronous: true
        cache: true
        smooth: true
        visible: status === Image.Ready
    }

    Rectangle {
        anchors.fill: parent
        visible: image.status !== Image.Ready
        color: Theme.surfaceContainerHighest
        radius: root.radius

        AppIcon {
            anchors.centerIn: parent
            name: image.status === Image.Error || (image.status === Image.Null && root.source.toString() !== "")
                  ? "broken_image" : "image"
            size: Math.min(Theme.px(32), Math.min(root.width, root.height) * 0.5)
            color: Theme.textOnSurfaceVariant
        }
    }
}
