import QtQuick
import Tallowmere.Kit

// The application logo, scaled to fit.
Image {
    source: Qt.resolvedUrl("../../assets/images/tallowmere_books_logo.png")
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    Accessible.role: Accessible.Graphic
    Accessible.name: Texts.s.appTitle
}
