import QtQuick
import Tallowmere.Kit

// The one dialog that tells the user a book has no content. show() does nothing while one is
// already showing anywhere.
AppDialog {
    id: root

    objectName: "bookContentUnavailableDialog"
    variant: "info"
    iconName: "menu_book"
    title: Texts.s.bookContentUnavailable
    message: Texts.s.bookNoDataMessage

    function show() {
        if (!BookDialogGuard.tryBegin())
            return
        root.open()
    }

    onClosed: {
        if (BookDialogGuard.contentUnavailableShowing && root._owns)
            BookDialogGuard.end()
        root._owns = false
    }
    onOpened: root._owns = true
    property bool _owns: false
}
