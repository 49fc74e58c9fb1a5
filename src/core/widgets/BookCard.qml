import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// The tile of one book: cover, title, author and a status row that tells and drives its download
// state; while downloading, a progress fill and the download journey lie over it. The caller
// handles the actions: openRequested, downloadRequested, removeRequested (only offered when
// `canRemove`) and retryRequested (falls back to download when `canRetry` is false).
AppCard {
    id: root

    required property var book
    property bool canRemove: false
    property bool canRetry: true
    // Set by screens that cannot download right now; a downloaded book is never locked.
    property bool lockNotDownloaded: false
    // Shown when the book turns unavailable; the caller passes its one dialog.
    property var contentUnavailableDialog: null
    // The signed-in user's id: covers then come from that user's cover cache on the device.
    property string coverUserId: ""

    // The list or grid the card is a delegate of, its index there and the cards a row holds
    // (1 for a vertical list; a horizontal row leaves it at 0): the arrow keys then move to the
    // neighbouring card, mirrored in right-to-left layouts.
    property Item keyView: null
    property int keyIndex: -1
    property int keyColumns: 0

    signal openRequested(var book)
    signal downloadRequested(var book)
    signal removeRequested(var book)
    signal retryRequested(var book)

    readonly property bool locked: root.lockNotDownloaded && root.book.status !== "downloaded"
    readonly property string titleText: Texts.locale === "ar" ? root.book.titleAr : root.book.titleEn
    readonly property string statusText: root.locked ? Texts.s.bookNeedsInternet
        : root.book.status === "downloading" ? Texts.s.bookDownloading
        : root.book.status === "downloaded" ? Texts.s.bookDownloaded
        : root.book.status === "failed"
            ? (root.book.contentUnavailable ? Texts.s.bookContentUnavailable
                                            : Texts.s.bookFailedRetry)
        : Texts.s.bookDownload
    // "{status}" first: the title, server text, is put in last and never read as a placeholder.
    function spoken(template) {
        return template.replace("{status}", () => root.statusText)
                       .replace("{title}", () => root.titleText)
    }

    function tapAction() {
        if (root.locked)
            return ""
        switch (root.book.status) {
        case "notDownloaded": return "download"
        case "downloaded": return "open"
        case "failed": return root.canRetry ? "retry" : "download"
        default: return ""
        }
    }
    function perform(action) {
        if (action === "download")
            root.downloadRequested(root.book)
        else if (action === "open")
            root.openRequested(root.book)
        else if (action === "retry")
            root.retryRequested(root.book)
    }

    objectName: "bookCard_" + root.book.id
    padding: Theme.spacing.sm
    // Fixed by the tile, not by the content, which fills whatever the grid gives.
    implicitWidth: Theme.px(180)
    implicitHeight: Theme.px(180) / 0.55
    tappable: root.tapAction() !== ""
    opacity: root.locked ? 0.5 : 1
    onClicked: root.perform(root.tapAction())
    Accessible.name: root.spoken(Texts.s.bookCardAccessible)

    function moveFocusBy(step) {
        const view = root.keyView
        const target = root.keyIndex + step
        if (!view || root.keyIndex < 0 || target < 0 || target >= view.count)
            return
        view.positionViewAtIndex(target, ListView.Contain)
        const item = view.itemAtIndex(target)
        const card = !item ? null : item.keyIndex === target ? item : root.cardIn(item, target)
        if (card)
            card.forceActiveFocus(Qt.TabFocusReason)
    }
    // A delegate may wrap its card (for an animation); the card lies a few levels below it.
    function cardIn(item, index, depth = 0) {
        for (let i = 0; i < item.children.length && depth < 4; ++i) {
            const child = item.children[i]
            const card = child.keyIndex === index ? child : root.cardIn(child, index, depth + 1)
            if (card)
                return card
        }
        return null
    }
    readonly property int _startStep: root.LayoutMirroring.enabled ? -1 : 1
    Keys.onLeftPressed: event => {
        if (!root.keyView)
            return event.accepted = false
        root.moveFocusBy(-root._startStep)
    }
    Keys.onRightPressed: event => {
        if (!root.keyView)
            return event.accepted = false
        root.moveFocusBy(root._startStep)
    }
    Keys.onUpPressed: event => {
        if (!root.keyView || root.keyColumns < 1)
            return event.accepted = false
        root.moveFocusBy(-root.keyColumns)
    }
    Keys.onDownPressed: event => {
        if (!root.keyView || root.keyColumns < 1)
            return event.accepted = false
        root.moveFocusBy(root.keyColumns)
    }

    property bool _wasUnavailable: root.book.contentUnavailable
    onBookChanged: {
        const now = root.book.contentUnavailable
        if (now && !root._wasUnavailable && root.contentUnavailableDialog)
            Qt.callLater(() => root.contentUnavailableDialog.show())
        root._wasUnavailable = now
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing.xs

        Item {
            // 3:4 when the tile is tall enough; otherwise the cover gives way to the text rows.
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: width * 4 / 3
            Layout.maximumHeight: width * 4 / 3

            // Only the one that shows is made.
            Loader {
                anchors.fill: parent
                sourceComponent: root.book.hasCoverImage ? coverImage : generatedCover
            }
            Component {
                id: coverImage
                AppImage {
                    source: root.book.coverUrl
                    cacheKey: root.book.id
                    cacheUserId: root.coverUserId
                    fillMode: Image.PreserveAspectFit
                    radius: Theme.radius.sm
                }
            }
            Component {
                id: generatedCover
                BookCoverThumbnail {
                    coverColor: root.book.coverColor
                    iconSize: Theme.px(32)
                }
            }
        }
        AppText {
            Layout.fillWidth: true
            text: root.titleText
            textStyle: Theme.titleMedium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            Layout.fillWidth: true
            text: root.book.author
            textStyle: Theme.caption
            color: Theme.textOnSurfaceVariant
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        // Keeps the status row at the bottom, beside the delete button.
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing.xs

            AppBadge {
                objectName: "bookStatusBadge"
                text: root.statusText
                // Says which book the action is for.
                Accessible.name: root.spoken(Texts.s.bookBadgeAccessible)
                iconName: root.locked ? "cloud_off"
                    : root.book.status === "downloading" ? "download"
                    : root.book.status === "downloaded" ? "check_circle"
                    : root.book.status === "failed" ? "refresh" : "cloud_download"
                variant: root.locked ? "neutral"
                    : root.book.status === "downloaded" ? "success"
                    : root.book.status === "failed" ? "error" : "neutral"
                tappable: !root.locked && (root.book.status === "notDownloaded"
                                           || root.book.status === "failed")
                onClicked: root.perform(root.book.status === "failed" && root.canRetry
                                        ? "retry" : "download")
            }
            Item { Layout.fillWidth: true }
            // Keeps the row's room for the delete button, which lies above the card's own
            // tap area (see below).
            // Only its width: the button is anchored to the card's corner, so a downloaded
            // book's cover keeps the same size as the others.
            Item {
                Layout.preferredWidth: deleteButton.width
                Layout.preferredHeight: 1
                visible: deleteButton.visible
            }
        }
    }

    // A child of the card itself, not of its content, so that it sits above the card's tap area.
    // Made only for downloaded books: a grid of many cards stays light.
    Loader {
        id: deleteButton
        parent: root
        z: 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.padding - Theme.spacing.xs
        active: !root.locked && root.canRemove && root.book.status === "downloaded"
        visible: active
        sourceComponent: AppIconButton {
            objectName: "bookDeleteButton"
            iconName: "delete"
            tooltip: Texts.s.bookDeleteDownload
            // Says which book it removes, like the status badge.
            Accessible.name: Texts.s.bookBadgeAccessible
                                 .replace("{status}", () => Texts.s.bookDeleteDownload)
                                 .replace("{title}", () => root.titleText)
            onClicked: root.removeRequested(root.book)
        }
    }

    // Over the whole card while downloading; takes no input. Made only while downloading.
    Loader {
        anchors.fill: parent
        anchors.margins: -root.padding
        active: root.book.status === "downloading"
        enabled: false
        sourceComponent: Item {
            Rectangle {
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                width: parent.width * Math.max(0, Math.min(1, root.book.progress))
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
                radius: Theme.radius.md
                // Progress arrives many times a second; an eased animation restarted on
                // each one would never leave its slow start, so the fill follows smoothly
                // instead, taking at most 300 ms to reach each new value.
                Behavior on width {
                    SmoothedAnimation { duration: 300; velocity: -1 }
                }
            }
            BookDownloadJourney {
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.spacing.sm, implicitWidth)
                book: root.book
            }
        }
    }
}
