import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// "My Books": every book of the user as a horizontal row of the shared book cards, or a hint to
// add a code when there is none. Cards of books that are not downloaded are dimmed and inert
// while offline (the model's `locked`).
ColumnLayout {
    id: root

    // Drawn for the loading skeleton: nothing is named, so tests find only the real screen.
    property bool placeholder: false

    required property HomeBooksModel model
    property string userId
    // Starts the cards' staggered reveal; `animate` false shows them at once.
    property bool reveal: false
    property bool animate: true

    signal actionRequested(int action, string bookId)

    spacing: 0

    AppText {
        Layout.fillWidth: true
        text: Texts.s.homeMyBooks
        textStyle: Theme.titleMedium
    }
    Item { Layout.preferredHeight: Theme.spacing.lg }
    AppText {
        objectName: root.placeholder ? "" : "homeNoBooks"
        Layout.fillWidth: true
        visible: root.model.count === 0
        text: Texts.s.homeNoBooks
        color: Theme.textOnSurfaceVariant
        wrapMode: Text.Wrap
    }
    ListView {
        id: row
        objectName: root.placeholder ? "" : "homeBookRow"
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.px(288)
        visible: root.model.count > 0
        orientation: ListView.Horizontal
        spacing: Theme.spacing.lg
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model
        // A card reached with Tab is scrolled into view.
        delegate: AnimatedBookListItem {
            id: item
            required property int index
            required property string bookId
            required property var book
            required property var card

            width: Theme.px(160)
            height: row.height
            revealIndex: item.index
            reveal: root.reveal
            animate: root.animate && !Theme.reducedMotion

            BookCard {
                objectName: root.placeholder ? "" : "bookCard_" + item.bookId
                anchors.fill: parent
                book: item.book
                card: item.card
                coverUserId: root.userId
                onActiveFocusChanged: if (activeFocus) row.positionViewAtIndex(item.index, ListView.Contain)
                keyView: row
                keyIndex: item.index
                onActionRequested: (action) => root.actionRequested(action, item.bookId)
            }
        }
    }
    Item { Layout.preferredHeight: Theme.spacing.xxl }
}
