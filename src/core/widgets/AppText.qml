import QtQuick
import Tallowmere.Kit

// Text in one of the theme's text styles, in the on-surface colour unless told otherwise.
// Plain text by default: most of what is shown comes from the server (titles, names, messages),
// and markup in it must show as the characters it is, never load an image or a link. Rich text
// only where the application builds it itself, by setting textFormat.
Text {
    id: root

    property var textStyle: Theme.bodyLarge

    font: root.textStyle.font
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(root.textStyle.pixelSize * root.textStyle.lineHeight)
    color: Theme.textOnSurface
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignVCenter
    // Aligned to the layout's start (mirrored in right-to-left layouts), not to the text's script.
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
