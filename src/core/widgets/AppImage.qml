import QtQuick
import Tallowmere.Kit

// An image from a URL: a placeholder (image icon on the highest surface container) while it
// loads, the broken-image icon when it fails. Given `cacheUserId` and `cacheKey` (a book id), it
// shows the device's copy of the cover from the cover cache, and the network address while that
// copy is being fetched, when there is none, or when the copy cannot be decoded. Without a user
// id, or without a registered cover cache, it shows the network address.
Item {
    id: root

    property url source
    property string cacheKey
    property string cacheUserId
    property int fillMode: Image.PreserveAspectCrop
    property real radius: 0
    readonly property int status: image.status
    // What the image shows now: the cached file (a file: URL) or the network address.
    readonly property url shownSource: image.source.toString().startsWith("image://covers/")
                                       ? cover.localSource : image.source

    CoverFileRequest {
        id: cover
        userId: root.cacheUserId
        bookId: root.cacheKey
        url: root.source
    }

    // The cached file that failed to decode, so the network address stands in for it.
    property string _brokenFile: ""
    // Read where it is used, not through a property of its own: the answer and the end of the
    // wait arrive in one signal, and a property between them could still hold the last value
    // when the image reads it, sending the image to the network for a cover on the device.
    function _useFile() {
        const name = cover.localName
        return name !== "" && name !== root._brokenFile
    }
    // The cached file, through the provider that drops its decoded copy once it is drawn.
    function _picture() {
        return "image://covers/" + (root.fillMode === Image.PreserveAspectFit ? "fit/" : "crop/")
               + cover.localName
    }

    Image {
        id: image
        objectName: "appImage"
        anchors.fill: parent
        // Nothing until the cache has been asked, so that a cover already on the device never
        // starts a network request first.
        source: cover.waiting ? "" : root._useFile() ? root._picture() : root.source
        // A cropped picture is cut to the item by the image itself (it draws only the part that
        // fits), so no clip is needed: a clip would cost each cover a draw call of its own.
        fillMode: root.fillMode
        // Decoded at the size shown, not the file's: a grid of covers stays light.
        sourceSize.width: root.width > 0 ? Math.ceil(root.width * Screen.devicePixelRatio) : 0
        asynchronous: true
        cache: true
        smooth: true
        visible: status === Image.Ready
        onStatusChanged: {
            if (status === Image.Error && root._useFile() && source.toString() === root._picture())
                root._brokenFile = cover.localName
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: image.status !== Image.Ready
        color: Theme.surfaceContainerHighest
        radius: root.radius

        AppIcon {
            objectName: "appImagePlaceholder"
            anchors.centerIn: parent
            name: image.status === Image.Error
                  || (image.status === Image.Null && root.source.toString() !== "" && !cover.waiting)
                  ? "broken_image" : "image"
            size: Math.min(Theme.px(32), Math.min(root.width, root.height) * 0.5)
            color: Theme.textOnSurfaceVariant
        }
    }
}
