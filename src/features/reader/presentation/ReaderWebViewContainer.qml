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
        id: cover
        objectName: "readerContentLoading"
        anchors.fill: parent
        color: Theme.surface
        visible: root.contentLoading

        // Most pages load within a moment: the indicator waits until the wait can be felt, so a
        // quick opening neither flickers nor spends time drawing it.
        AppDelayedLoader {
            objectName: "readerContentLoadingIndicator"
            anchors.centerIn: parent
            when: cover.visible
            sourceComponent: AppLoader {}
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
