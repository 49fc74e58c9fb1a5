import QtQuick
import QtQuick.Controls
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
    readonly property var cubit: LibraryCubitFactory.createLibraryCubit(root)
    readonly property var state: root.cubit.state
    // LibraryState kinds: 0 initial, 1 loading, 2 success, 3 empty, 4 error.
    readonly property int kind: root.state.kind

    Component.onCompleted: root.cubit.startLoad()
    Component.onDestruction: root.cubit.close()

    // Moves the "Last synced" time on while the screen stays open.
    property double now: Date.now()
    Timer {
        interval: 30000
        running: root.visible
        repeat: true
        onTriggered: root.now = Date.now()
    }

    function relativeTime(time) {
        const minutes = Math.floor((Math.max(root.now, Date.now()) - time.getTime()) / 60000)
        if (minutes < 1)
            return Texts.s.libraryJustNow
        if (minutes < 60)
            return Texts.s.libraryMinutesAgo.replace("{count}", minutes)
        const hours = Math.floor(minutes / 60)
        if (hours > 23)
            return Texts.s.libraryDaysAgo.replace("{count}", Math.floor(hours / 24))
        return Texts.s.libraryHoursAgo.replace("{count}", hours)
    }
    function openBook(book) {
        if (unavailableDialog.guardUnavailable(book))
            return
        if (root.visible)
            AppRouter.push("/reader/" + encodeURIComponent(book.id))
    }
    function downloadOrRead(book) {
        if (book.hasDownloadablePackage)
            root.cubit.downloadBook(book.id)
        else if (book.hasRemoteContent)
            AppRouter.push("/reader/" + encodeURIComponent(book.id))
        else
            unavailableDialog.show()
    }
    function retry(book) {
        if (!book.contentUnavailable && book.hasDownloadablePackage)
            root.cubit.retryDownload(book.id)
        else if (!book.contentUnavailable && book.hasRemoteContent)
            AppRouter.push("/reader/" + encodeURIComponent(book.id))
        else
            unavailableDialog.show()
    }

    BookContentUnavailableDialog { id: unavailableDialog }

    // The grid rebuilds its cards on every state, so the turn of a book to unavailable is seen
    // here rather than by the card: book id -> its last contentUnavailable.
    property var _unavailable: ({})
    Connections {
        target: root.cubit
        function onStateChanged() {
            const seen = {}
            let turned = false
            for (const book of root.cubit.state.visibleBooks) {
                seen[book.id] = book.contentUnavailable
                if (book.contentUnavailable && root._unavailable[book.id] === false)
                    turned = true
            }
            root._unavailable = seen
            if (turned)
                Qt.callLater(unavailableDialog.show)
        }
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
        visible: root.kind === 4
        message: Texts.current.errorStateText(root.state.errorKind, root.state.errorMessage)
        hasRetry: true
        onRetryRequested: root.cubit.startLoad()
    }
    AppEmptyStateWidget {
        objectName: "libraryEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.px(520))
        visible: root.kind === 3
        iconName: "menu_book"
        title: Texts.s.libraryEmptyTitle
        message: Texts.s.libraryEmptyMessage
        actionLabel: Texts.s.libraryAddBookCode
        hasAction: true
        onActionRequested: addCodeSheet.showSheet()
    }

    Flickable {
        id: page
        objectName: "libraryScroll"
        anchors.fill: parent
        visible: root.kind <= 2
        contentHeight: content.implicitHeight + 2 * Theme.spacing.xxl
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        AppSkeletonizer {
            id: skeleton
            objectName: "librarySkeleton"
            x: (page.width - width) / 2
            y: Theme.spacing.xxl
            width: Math.min(page.width - 2 * Theme.spacing.xxl, Theme.px(900))
            height: content.implicitHeight
            active: root.kind < 2
            label: Texts.s.libraryLoading

            ColumnLayout {
                id: content
                width: parent.width
                spacing: Theme.spacing.lg

                readonly property bool placeholder: root.kind < 2
                readonly property var books: placeholder ? root.placeholderBooks
                                                         : root.state.visibleBooks

                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: Theme.spacing.xs
                        AppText {
                            text: Texts.s.libraryTitle
                            textStyle: Theme.headlineLarge
                        }
                        AppText {
                            objectName: "libraryCount"
                            text: Texts.current.libraryBooksCount(content.placeholder
                                                                  ? 12 : root.state.bookCount)
                            color: Theme.textOnSurfaceVariant
                        }
                        AppText {
                            objectName: "librarySynced"
                            visible: content.placeholder || !isNaN(root.state.lastSyncedAt.getTime())
                            text: Texts.s.libraryLastSynced.replace("{time}", content.placeholder
                                ? Texts.s.libraryMinutesAgo.replace("{count}", 4)
                                : root.relativeTime(root.state.lastSyncedAt))
                            textStyle: Theme.caption
                            color: Theme.textOnSurfaceVariant
                        }
                    }
                    Item { Layout.fillWidth: true }
                    AppButton {
                        objectName: "libraryAddCode"
                        variant: "outline"
                        iconName: "add"
                        text: Texts.s.libraryAddBookCode
                        onClicked: addCodeSheet.showSheet()
                    }
                }

                AppTextFormField {
                    objectName: "librarySearch"
                    Layout.fillWidth: true
                    leadingIconName: "search"
                    hint: Texts.s.librarySearchHint
                    enabled: !content.placeholder
                    onEdited: (text) => root.cubit.updateSearchQuery(text)
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacing.md
                    Flow {
                        Layout.fillWidth: true
                        spacing: Theme.spacing.sm
                        Repeater {
                            model: content.placeholder ? ["", "", "", "", ""] : root.state.tags
                            delegate: AppBadge {
                                required property var modelData
                                required property int index
                                objectName: "libraryTag_" + index
                                text: content.placeholder ? "Grade 0"
                                    : index === 0 ? Texts.s.libraryAllBooks : modelData
                                tappable: !content.placeholder
                                selected: !content.placeholder
                                          && modelData === root.state.selectedTag
                                variant: "tertiary"
                                onClicked: root.cubit.selectTag(modelData)
                            }
                        }
                    }
                    AppDropdownField {
                        objectName: "librarySort"
                        Layout.preferredWidth: Theme.px(200)
                        model: [
                            { value: 0, label: Texts.s.librarySortRecentlyAdded },
                            { value: 1, label: Texts.s.librarySortTitleAZ }
                        ]
                        value: content.placeholder ? 0 : root.state.sort
                        onActivated: (value) => root.cubit.changeSort(value)
                    }
                }

                // Tiles at most 180 wide, as many a row as fit; the page scrolls, not the grid.
                Flow {
                    id: grid
                    objectName: "libraryGrid"
                    Layout.fillWidth: true
                    visible: content.books.length > 0
                    readonly property real gap: Theme.spacing.lg
                    readonly property int columns:
                        Math.max(1, Math.ceil((width + gap) / (Theme.px(180) + gap)))
                    readonly property real tileWidth: (width - (columns - 1) * gap) / columns
                    spacing: gap

                    Repeater {
                        model: content.books
                        delegate: BookCard {
                            required property var modelData
                            width: grid.tileWidth
                            height: grid.tileWidth / 0.55
                            book: modelData
                            canRemove: true
                            contentUnavailableDialog: unavailableDialog
                            onOpenRequested: (book) => root.openBook(book)
                            onDownloadRequested: (book) => root.downloadOrRead(book)
                            onRetryRequested: (book) => root.retry(book)
                            onRemoveRequested: (book) => removeDialog.showFor(book)
                        }
                    }
                }

                AppEmptyStateWidget {
                    objectName: "libraryNoMatch"
                    Layout.fillWidth: true
                    visible: !content.placeholder && content.books.length === 0
                    iconName: "search"
                    title: Texts.s.libraryNoMatchTitle
                    message: Texts.s.libraryNoMatchMessage
                }
            }
        }
    }

    // The loading skeleton's cards.
    readonly property var placeholderBooks: {
        const books = []
        for (let i = 0; i < 12; ++i)
            books.push({ id: "placeholder" + i, title: "Book title", titleEn: "Book title",
                         titleAr: "Book title", author: "Author name", coverColor: "#9E9E9E",
                         hasCoverImage: false, coverUrl: "", status: "notDownloaded",
                         stage: "downloading", progress: 0, downloadedBytes: 0, totalBytes: 0,
                         fileSizeMb: 0, contentUnavailable: false, hasDownloadablePackage: false,
                         hasRemoteContent: false, hasNoUsableContent: false })
        return books
    }
}
