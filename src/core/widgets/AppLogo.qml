import QtQuick
import Tallowmere.Kit

// The application logo, scaled to fit. Decoded at the size shown: a larger picture scaled down
// on screen would need mipmaps, which a software renderer is slow to make. Drawn from a texture of
// its own (PictureProvider): the signed-out screens then share no texture for pictures.
Image {
    id: root
    source: "image://unshared/fit/qt/qml/Tallowmere/Kit/assets/images/tallowmere_books_logo.png"
    fillMode: Image.PreserveAspectFit
    sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
    smooth: true
    Accessible.role: Accessible.Graphic
    Accessible.name: Texts.s.appTitle
}
