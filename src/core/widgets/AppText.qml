import QtQuick
import Tallowmere.Kit

// Text in one of the theme's text styles, in the on-surface colour unless told otherwise.
Text {
    id: root

    property var textStyle: Theme.bodyLarge

    font: root.textStyle.font
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(root.textStyle.pixelSize * root.textStyle.lineHeight)
    color: Theme.textOnSurface
    wrapMode: Text.Wrap
    verticalAlignment: Text.AlignVCenter
    // Aligned to the layout's start (mirrored in right-to-left layouts), not to the text's script.
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
