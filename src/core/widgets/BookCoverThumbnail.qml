import QtQuick
import Tallowmere.Kit

// The generated cover of a book without a cover image: a rounded box in the book's colour with a
// white book icon in its centre.
Rectangle {
    id: root

    property color coverColor: "#7A9B57"
    property real iconSize: Theme.px(32)
    property real cornerRadius: Theme.radius.sm

    color: root.coverColor
    radius: root.cornerRadius

    AppIcon {
        anchors.centerIn: parent
        name: "menu_book"
        size: root.iconSize
        color: "white"
    }
}
