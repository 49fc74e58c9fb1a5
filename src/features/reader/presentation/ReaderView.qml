import QtQuick
import QtQuick.Controls.Basic
import Tallowmere.Kit
import Tallowmere.App

// The reader: a top bar with the reader's controls above the book. Everything it shows comes
// from its session's ReaderCubit, and every control calls one of the cubit's operations.
FocusScope {
    id: root

    property string location
    property var params: ({})
    property var query: ({})
    readonly property string bookId: root.params && root.params.bookId ? root.params.bookId : ""
    readonly property ReaderCubit cubit: session.cubit
    readonly property bool isReady: root.cubit.kind === ReaderCubit.Ready

    function pageForward() {
        if (root.isReady)
            session.nextPage()
    }
    function pageBack() {
        if (root.isReady)
            session.previousPage()
    }

    objectName: "readerView"
    focus: true

    ReaderCubitHost {
        id: session
        language: Texts.locale
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.windowBackground
    }

    ReaderTopBarSection {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        cubit: root.cubit
        bookTitle: session.bookTitle
        pageLabel: session.pageLabel
        onLibraryRequested: AppRouter.pop()
        onPreviousRequested: session.previousPage()
        onNextRequested: session.nextPage()
        onContentsRequested: contentsSheet.show()
        onZoomOutRequested: session.zoomOut()
        onZoomInRequested: session.zoomIn()
        onFitRequested: session.resetZoom()
        onSaveRequested: session.saveBookmark()
        onFullscreenRequested: session.toggleFullscreen()
        onExternalRequested: session.openExternally()
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom

        AppDelayedLoader {
            objectName: "readerLoading"
            anchors.centerIn: parent
            when: root.cubit.kind === ReaderCubit.Loading
            sourceComponent: AppLoader {}
        }

        AppErrorView {
            objectName: "readerError"
            anchors.fill: parent
            visible: root.cubit.kind === ReaderCubit.Error
            message: {
                const reason = root.cubit.errorReason;
                if (reason === "")
                    return "";
                return Texts.s["readerError" + reason.charAt(0).toUpperCase() + reason.slice(1)];
            }
            hasRetry: root.cubit.canRetry
            secondaryLabel: Texts.s.readerOpenExternally
            hasSecondary: root.cubit.hasExternalUrl
            onRetryRequested: session.openBook(root.bookId)
            onSecondaryRequested: session.openExternally()
        }

        ReaderWebViewContainer {
            anchors.fill: parent
            visible: root.isReady
            controller: root.isReady ? root.cubit.controller : null
            contentLoading: root.cubit.isContentLoading
        }
    }

    ReaderTableOfContentsSheet {
        id: contentsSheet
        objectName: "readerContentsSheet"
        onPageChosen: function (page) {
            session.goToPage(page);
        }
    }

    // Paging keys work while the reader has the focus, the book's own view included (where the
    // page keeps the keys its text fields need); not while a dialog or sheet is open.
    ReaderKeyFilter {
        id: keyFilter
        window: root.Window.window
        scope: root
        active: root.visible
        rightToLeft: Texts.rightToLeft
        onForwardRequested: root.pageForward()
        onBackRequested: root.pageBack()
    }
    // A closed dialog or sheet hands the focus back to the window's content, a container above
    // the reader: the reader takes it again so its keys keep working.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const focused = root.Window.window ? root.Window.window.activeFocusItem : null;
            if (!root.visible || root.activeFocus || !focused)
                return;
            for (let item = root.parent; item; item = item.parent) {
                if (item === focused) {
                    root.forceActiveFocus();
                    return;
                }
            }
        }
    }
    Connections {
        target: root.isReady ? root.cubit.controller : null
        function onPageKeyPressed(key) {
            keyFilter.pageKey(key);
        }
    }

    Component.onCompleted: {
        root.forceActiveFocus();
        session.openBook(root.bookId);
    }
    // Leaving the reader takes the book's web view down at once, while the screen is still whole,
    // not whenever its items are finally deleted: a page left running keeps loading and
    // navigating meanwhile.
    Component.onDestruction: session.close()
}
