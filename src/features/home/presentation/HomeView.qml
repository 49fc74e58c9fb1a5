import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The first destination of the shell: greeting, connectivity banner, the book to continue,
// the user's books as a row and the recent downloads. Everything a card shows and does comes
// from the host's models; this file only lays them out.
Item {
    id: root
    objectName: "homeView"

    property string location
    property var params: ({})
    property var query: ({})

    HomeCubitHost {
        id: host
        language: Texts.locale
    }
    readonly property HomeCubit cubit: host.cubit
    readonly property int kind: root.cubit.state.kind

    Component.onCompleted: root.cubit.startLoad()
    // Back from the reader or another destination: what changed in the shared book list since
    // (reading position, downloads finished or removed) shows without reloading.
    property bool _wasHidden: false
    onVisibleChanged: {
        if (!root.visible) {
            root._wasHidden = true
        } else if (root._wasHidden) {
            root._wasHidden = false
            root.cubit.startRebuild()
        }
    }

    function perform(action, bookId) {
        switch (action) {
        case BookCardStatus.OpenReader:
            if (root.visible)
                AppRouter.push("/reader/" + encodeURIComponent(bookId))
            break
        case BookCardStatus.StartDownload:
            root.cubit.downloadBook(bookId)
            break
        case BookCardStatus.ShowUnavailable:
            unavailableDialog.show()
            break
        }
    }

    BookContentUnavailableDialog { id: unavailableDialog }
    // A shown book whose download found no usable content is explained once, by its list.
    Connections {
        target: host.myBooks
        function onBookTurnedUnavailable() { unavailableDialog.show() }
    }
    AddBookCodeSheet {
        id: addCodeSheet
        onAdded: root.cubit.startLoad()
    }

    AppErrorView {
        objectName: "homeError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.px(520))
        visible: root.kind === HomeStatus.Error
        message: Texts.current.errorStateText(root.cubit.state.errorKind,
                                              root.cubit.state.errorMessage)
        hasRetry: true
        onRetryRequested: root.cubit.startLoad()
    }

    // The page's content column: at most 900 wide, centred, 32 from every edge.
    readonly property real contentWidth: Math.min(root.width - 2 * Theme.spacing.xxl,
                                                  Theme.px(900))

    // The loading skeleton, once the load has lasted a moment (a cached overview comes at once):
    // the same sections over placeholder books, taking no input.
    AppDelayedLoader {
        anchors.fill: parent
        when: root.kind === HomeStatus.Initial || root.kind === HomeStatus.Loading
        sourceComponent: Item {
            clip: true

            AppSkeletonizer {
                objectName: "homeSkeleton"
                x: (parent.width - width) / 2
                y: Theme.spacing.xxl
                width: root.contentWidth
                height: skeletonContent.implicitHeight
                active: parent.visible
                label: Texts.s.homeLoading

                HomeContent {
                    id: skeletonContent
                    width: parent.width
                    placeholder: true
                    greeting: host.placeholderGreeting
                    continueReading: host.placeholderContinueReading
                    myBooks: host.placeholderBooks
                    recentlyDownloaded: host.placeholderRecent
                    userId: host.userId
                }
            }
        }
    }

    Flickable {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        visible: root.kind === HomeStatus.Success
        contentWidth: width
        contentHeight: content.implicitHeight + 2 * Theme.spacing.xxl
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        HomeContent {
            id: content
            x: (scroll.width - width) / 2
            y: Theme.spacing.xxl
            width: root.contentWidth
            banner: root.cubit.state.banner
            greeting: host.greeting
            continueReading: host.continueReading
            myBooks: host.myBooks
            recentlyDownloaded: host.recentlyDownloaded
            userId: host.userId
            signingOut: host.signingOut
            // The cards appear one after another once the content is first shown.
            revealCards: scroll.visible
            onAddCodeRequested: addCodeSheet.showSheet()
            onSignOutRequested: host.signOut()
            onActionRequested: (action, bookId) => root.perform(action, bookId)
        }
    }
}
