import QtQuick

// The application logo, scaled to fit.
Image {
    source: Qt.resolvedUrl("../../assets/images/tallowmere_books_logo.png")
    fillMode: Image.PreserveAspectFit
    smooth: true
}
