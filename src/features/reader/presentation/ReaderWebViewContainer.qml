import QtQuick
import Tallowmere.Kit

// The web view's surface fills the area; until the first page has loaded a surface-coloured
// layer covers it, so a half-drawn page is never seen.
Item {
    id: root

    property QtObject controller: null
    property bool contentLoading: true

    objectName: "readerWebViewContainer"

    Item {
        id: surface
        anchors.fill: parent
    }

    Rectangle {
        objectName: "readerContentLoading"
        anchors.fill: parent
        color: Theme.surface
        visible: root.contentLoading

        AppIcon {
            anchors.centerIn: parent
            name: "progress_activity"
            size: Theme.px(24)
            color: Theme.primary
            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: parent.visible
            }
        }
    }

    onControllerChanged: {
        if (root.controller)
            root.controller.buildView(surface);
    }
    Component.onCompleted: {
        if (root.controller)
            root.controller.buildView(surface);
    }
}
