import QtQuick
import Tallowmere.Kit

// A box on the surface colour (or `color`) with rounded corners and padding.
Rectangle {
    id: root

    property real padding: Theme.spacing.lg
    default property alias content: body.data

    color: Theme.surface
    radius: Theme.radius.md
    implicitWidth: body.childrenRect.width + 2 * root.padding
    implicitHeight: body.childrenRect.height + 2 * root.padding

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
