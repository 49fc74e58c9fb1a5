import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// The tile of one book: cover, title, author and a status row that tells and drives its download
// state; while downloading, a progress fill and the download journey lie over it. What it tells
// and does comes decided in `card` (a BookCardFacts of the screen's model); a tap asks the screen
// for `card.tapAction` (actionRequested), the corner button for the removal (removeRequested).
AppCard {
    id: root

    // The book's own fields it draws (cover, author, download progress and stage).
    required property var book
    // BookCardFacts: title, status and its text, lock, the actions of a tap and of the badge.
    required property var card
    // The signed-in user's id: covers then come from that user's cover cache on the device.
    property string coverUserId: ""

    // The list or grid the card is a delegate of, its index there and the cards a row holds
    // (1 for a vertical list; a horizontal row leaves it at 0): the arrow keys then move to the
    // neighbouring card, mirrored in right-to-left layouts.
    property Item keyView: null
    property int keyIndex: -1
    property int keyColumns: 0

    signal actionRequested(int action)
    signal removeRequested(var book)

    // "{status}" first: the title, server text, is put in last and never read as a placeholder.
    function spoken(template) {
        return template.replace("{status}", () => root.card.statusText)
                       .replace("{title}", () => root.card.title)
    }

    objectName: "bookCard_" + root.book.id
    padding: Theme.spacing.sm
    // Fixed by the tile, not by the content, which fills whatever the grid gives.
    implicitWidth: Theme.px(180)
    implicitHeight: Theme.px(180) / 0.55
    tappable: root.card.tapAction !== BookCardStatus.NoAction
    opacity: root.card.locked ? 0.5 : 1
    onClicked: root.actionRequested(root.card.tapAction)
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
            text: root.card.title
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
            id: statusRow
            Layout.fillWidth: true
            spacing: Theme.spacing.xs

            AppBadge {
                id: statusBadge
                objectName: "bookStatusBadge"
                drawsFill: false
                text: root.card.statusText
                // Says which book the action is for.
                Accessible.name: root.spoken(Texts.s.bookBadgeAccessible)
                iconName: {
                    switch (root.card.status) {
                    case BookCardStatus.NeedsInternet: return "cloud_off"
                    case BookCardStatus.Downloading: return "download"
                    case BookCardStatus.Downloaded: return "check_circle"
                    case BookCardStatus.Failed:
                    case BookCardStatus.Unavailable: return "refresh"
                    default: return "cloud_download"
                    }
                }
                variant: root.card.status === BookCardStatus.Downloaded ? "success"
                    : root.card.status === BookCardStatus.Failed
                      || root.card.status === BookCardStatus.Unavailable ? "error" : "neutral"
                tappable: root.card.badgeAction !== BookCardStatus.NoAction
                onClicked: root.actionRequested(root.card.badgeAction)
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

    // The status badge's pill, on the card's face: under the texts of every card in the face
    // layer, so that the badges' icons and labels are drawn in one go each (see faceLayer).
    Rectangle {
        objectName: "bookStatusPill"
        parent: root.faceItem
        x: root.padding + statusRow.x + statusBadge.x
        y: root.padding + statusRow.y + statusBadge.y
        width: statusBadge.width
        height: statusBadge.height
        radius: statusBadge.radius
        color: statusBadge.fill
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
        active: root.card.removable
        visible: active
        sourceComponent: AppIconButton {
            objectName: "bookDeleteButton"
            iconName: "delete"
            tooltip: Texts.s.bookDeleteDownload
            // Says which book it removes, like the status badge.
            Accessible.name: Texts.s.bookBadgeAccessible
                                 .replace("{status}", () => Texts.s.bookDeleteDownload)
                                 .replace("{title}", () => root.card.title)
            onClicked: root.removeRequested(root.book)
        }
    }

    // Over the whole card while downloading; takes no input. Made only while downloading.
    Loader {
        anchors.fill: parent
        anchors.margins: -root.padding
        active: root.card.downloading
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
                stageLabel: root.card.stageText
            }
        }
    }
}
