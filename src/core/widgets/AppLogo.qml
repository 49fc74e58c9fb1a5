import QtQuick
import Tallowmere.Kit

// The application logo, scaled to fit. Decoded at the size shown: a larger picture scaled down
// on screen would need mipmaps, which a software renderer is slow to make.
Image {
    id: root
    source: Qt.resolvedUrl("../../assets/images/tallowmere_books_logo.png")
    fillMode: Image.PreserveAspectFit
    sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
    smooth: true
    Accessible.role: Accessible.Graphic
    Accessible.name: Texts.s.appTitle
}
