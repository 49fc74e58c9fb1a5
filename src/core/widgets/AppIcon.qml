import QtQuick
import Tallowmere.Kit

// A Material Symbols icon by name ("menu_book"). `filled` draws the filled form; `mirror` flips
// the icon in right-to-left layouts and is meant for direction icons only (arrows, chevrons).
Text {
    id: root

    property string name
    property real size: Theme.px(24)
    property bool filled: false
    property bool mirror: false

    width: root.size
    height: root.size
    text: Icons.glyph(root.name)
    color: Theme.textOnSurface
    font.family: root.filled ? Theme.filledIconFamily : Theme.iconFamily
    font.pixelSize: root.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    lineHeightMode: Text.FixedHeight
    lineHeight: root.size
    Accessible.ignored: true
    // Only a mirrored icon carries the flip: any transform, even one that changes nothing, keeps
    // the scene graph from drawing the icon together with the other icons and texts.
    transform: root.mirror && root.LayoutMirroring.enabled ? [flip] : []
    readonly property Scale _flip: Scale {
        id: flip
        origin.x: root.width / 2
        xScale: -1
    }
}
