import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The library: every book of the signed-in user as a grid of cards, with the count, the last
// sync time, search, tag chips and sort; downloads, opens, retries and removes books, and
// unlocks new ones with access codes.
Item {
    id: root

    property string location
    property var params: ({})
    property var query: ({})

    objectName: "libraryView"

    // The screen's own state holder, closed with it.
    LibraryCubitHost {
        id: host
        language: Texts.locale
        shown: root.visible
    }
    readonly property var cubit: host.cubit
    readonly property var state: root.cubit.state
    readonly property int kind: root.state.kind

    Component.onCompleted: root.cubit.startLoad()

    // What a card's tap asks for, decided with the card (BookCardStatus actions).
    function perform(action, book) {
        switch (action) {
        case BookCardStatus.OpenReader:
            if (root.visible)
                AppRouter.push("/reader/" + encodeURIComponent(book.id))
            break
        case BookCardStatus.StartDownload:
            root.cubit.downloadBook(book.id)
            break
        case BookCardStatus.RetryDownload:
            root.cubit.retryDownload(book.id)
            break
        case BookCardStatus.ShowUnavailable:
            unavailableDialog.show()
            break
        }
    }

    BookContentUnavailableDialog { id: unavailableDialog }

    // Cards are made only for the rows in view, so the turn of a book to unavailable is told by
    // the list itself rather than by its card.
    Connections {
        target: root.cubit.visibleBooks
        function onBookTurnedUnavailable() { Qt.callLater(unavailableDialog.show) }
    }
    RemoveDownloadDialog {
        id: removeDialog
        onAnswered: (confirmed) => {
            if (confirmed && removeDialog.book)
                root.cubit.startRemoveDownload(removeDialog.book.id)
        }
    }
    AddBookCodeSheet {
        id: addCodeSheet
        onAdded: root.cubit.startRefresh()
    }

    AppErrorView {
        objectName: "libraryError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.px(520))
        visible: root.kind === LibraryStatus.Error
        message: Texts.current.errorStateText(root.state.errorKind, root.state.errorMessage)
        hasRetry: true
        onRetryRequested: root.cubit.startLoad()
    }
    AppEmptyStateWidget {
        objectName: "libraryEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.px(520))
        visible: root.kind === LibraryStatus.Empty
        iconName: "menu_book"
        title: Texts.s.libraryEmptyTitle
        message: Texts.s.libraryEmptyMessage
        actionLabel: Texts.s.libraryAddBookCode
        hasAction: true
        onActionRequested: addCodeSheet.showSheet()
    }

    // The page's content column: at most 900 wide, centred, 32 from every edge.
    readonly property real contentWidth: Math.min(root.width - 2 * Theme.spacing.xxl,
                                                  Theme.px(900))
    readonly property real gap: Theme.spacing.lg
    // Tiles at most 180 wide, as many a row as fit.
    readonly property int columns:
        Math.max(1, Math.ceil((root.contentWidth + root.gap) / (Theme.px(180) + root.gap)))
    readonly property real tileWidth:
        (root.contentWidth - (root.columns - 1) * root.gap) / root.columns
    readonly property string userId: host.userId

    // The loading skeleton, once the load has lasted a moment (a cached list comes at once): the
    // page's shape with placeholder content, which takes no input.
    AppDelayedLoader {
        anchors.fill: parent
        when: root.kind === LibraryStatus.Initial || root.kind === LibraryStatus.Loading
        sourceComponent: Item {
            clip: true

            AppSkeletonizer {
                objectName: "librarySkeleton"
                x: (parent.width - width) / 2
                y: Theme.spacing.xxl
                width: root.contentWidth
                height: skeletonContent.implicitHeight
                active: parent.visible
                label: Texts.s.libraryLoading

                ColumnLayout {
                    id: skeletonContent
                    width: parent.width
                    spacing: Theme.spacing.lg

                    LibraryHeader {
                        Layout.fillWidth: true
                        placeholder: true
                        bookCount: 12
                        syncedText: host.placeholderSyncedText
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: root.gap
                        Repeater {
                            model: host.placeholderBooks
                            delegate: BookCard {
                                width: root.tileWidth
                                height: root.tileWidth / 0.55
                            }
                        }
                    }
                }
            }
        }
    }

    // The library page. The whole page scrolls (header included), but only the cards in view
    // exist, so a library of thousands of books opens and scrolls as fast as a small one.
    // Wheel turns beside the centred grid scroll it too.
    MouseArea {
        anchors.fill: parent
        visible: root.kind === LibraryStatus.Success
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => grid.flick(0, wheel.angleDelta.y * 8)
    }
    // A list of rows of cards rather than a grid: the list hands a row scrolled out of view to
    // the row scrolling in, cards and all (a grid view makes every card anew), so scrolling a
    // long library only rebinds cards. The cards read their book from the model by index and
    // are told when it changes.
    ListView {
        id: grid
        objectName: "libraryScroll"

        readonly property var books: root.cubit.visibleBooks
        readonly property real cellHeight: root.tileWidth / 0.55 + root.gap
        // The books and the turn of the list they come from, taken together when the list is
        // replaced, so no card asks for a book past the end of the new list.
        property int bookCount: grid.books.count
        property int turn: 0

        x: (root.width - root.contentWidth) / 2
        width: root.contentWidth + root.gap
        height: parent.height
        visible: root.kind === LibraryStatus.Success
        // No rows before the page has its width: they would be made for one column first.
        model: root.contentWidth > 0 ? Math.ceil(grid.bookCount / root.columns) : 0
        topMargin: Theme.spacing.xxl
        bottomMargin: Theme.spacing.xxl
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: Math.max(0, Math.round(grid.cellHeight))
        // At the window's edge, not the list's.
        ScrollBar.vertical: ScrollBar {
            parent: root
            x: root.LayoutMirroring.enabled ? 0 : root.width - width
            y: 0
            height: root.height
        }

        Connections {
            target: grid.books
            function onModelReset() {
                grid.bookCount = grid.books.count
                ++grid.turn
            }
            function onDataChanged(topLeft, bottomRight) {
                for (let i = topLeft.row; i <= bottomRight.row; ++i) {
                    const row = grid.itemAtIndex(Math.floor(i / root.columns))
                    if (row)
                        row.refresh(i % root.columns)
                }
            }
        }

        // What the cards' arrow keys move through: the books by index, across rows.
        Item {
            id: cardKeys
            visible: false
            readonly property int count: grid.bookCount
            function positionViewAtIndex(index, mode) {
                grid.positionViewAtIndex(Math.floor(index / root.columns), mode)
            }
            function itemAtIndex(index) {
                return grid.itemAtIndex(Math.floor(index / root.columns))
            }
        }

        header: Item {
            width: grid.width
            height: headerContent.implicitHeight + root.gap

            LibraryHeader {
                id: headerContent
                width: root.contentWidth
                bookCount: root.state.bookCount
                syncedText: host.syncedText
                tags: host.tags
                tagLabels: host.tagLabels
                selectedTag: root.state.selectedTag
                sort: root.state.sort
                onAddCodeRequested: addCodeSheet.showSheet()
                onSearchEdited: (text) => root.cubit.updateSearchQuery(text)
                onTagSelected: (tag) => root.cubit.selectTag(tag)
                onSortChosen: (option) => root.cubit.changeSort(option)
            }
        }
        footer: AppEmptyStateWidget {
            objectName: "libraryNoMatch"
            width: root.contentWidth
            height: visible ? implicitHeight : 0
            visible: grid.count === 0
            iconName: "search"
            title: Texts.s.libraryNoMatchTitle
            message: Texts.s.libraryNoMatchMessage
        }

        delegate: Item {
            id: bookRow
            required property int index

            function refresh(column) {
                const card = cards.itemAt(column)
                if (card)
                    ++card.turn
            }

            width: grid.width
            height: grid.cellHeight

            // The row's card faces, under all of its cards: lies exactly over the row of cards.
            Item {
                id: rowFaces
                width: root.contentWidth
                height: parent.height
            }
            // Mirrored in right-to-left layouts, within the content column.
            Row {
                width: root.contentWidth
                spacing: root.gap

                Repeater {
                    id: cards
                    model: Math.max(0, Math.min(root.columns,
                                                grid.bookCount - bookRow.index * root.columns))

                    delegate: BookCard {
                        id: card
                        required property int index
                        readonly property int bookIndex: bookRow.index * root.columns + index
                        // Raised when this card's book changed.
                        property int turn: 0

                        book: (grid.turn, card.turn, grid.books.bookAt(card.bookIndex))
                        card: (grid.turn, card.turn, grid.books.cardAt(card.bookIndex))
                        // A card reached with Tab is scrolled into view.
                        onActiveFocusChanged: if (activeFocus) grid.positionViewAtIndex(bookRow.index, ListView.Contain)
                        keyView: cardKeys
                        keyIndex: card.bookIndex
                        keyColumns: root.columns
                        width: root.tileWidth
                        height: root.tileWidth / 0.55
                        coverUserId: root.userId
                        faceLayer: rowFaces
                        onActionRequested: (action) => root.perform(action, card.book)
                        onRemoveRequested: (book) => removeDialog.showFor(book)
                    }
                }
            }
        }
    }
}
