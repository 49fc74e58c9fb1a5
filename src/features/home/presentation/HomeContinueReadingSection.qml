import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The book to continue, as one wide card (nothing when there is none): cover, "reading now",
// title, where the reader stopped and an arrow in the reading direction.
ColumnLayout {
    id: root

    // Drawn for the loading skeleton: nothing is named, so tests find only the real screen.
    property bool placeholder: false

    required property HomeBooksModel model

    signal actionRequested(int action, string bookId)

    spacing: 0
    visible: root.model.count > 0

    Repeater {
        model: root.model
        delegate: AppCard {
            id: card
            required property string bookId
            required property var book
            required property string bookTitle
            required property string pageLabel
            required property int openAction

            objectName: root.placeholder ? "" : "homeContinueReading"
            Layout.fillWidth: true
            tappable: card.openAction !== BookCardStatus.NoAction
            onClicked: root.actionRequested(card.openAction, card.bookId)
            Accessible.name: Texts.s.homeContinueReadingHint.replace("{title}", card.bookTitle)

            RowLayout {
                width: card.width - 2 * card.padding
                spacing: Theme.spacing.lg

                BookCoverThumbnail {
                    Layout.preferredWidth: Theme.px(64)
                    Layout.preferredHeight: Theme.px(84)
                    coverColor: card.book.coverColor
                    iconSize: Theme.px(32)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacing.xs
                    AppBadge {
                        variant: "tertiary"
                        text: Texts.s.homeReadingNow
                    }
                    AppText {
                        objectName: root.placeholder ? "" : "homeContinueTitle"
                        Layout.fillWidth: true
                        text: card.bookTitle
                        textStyle: Theme.titleMedium
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        objectName: root.placeholder ? "" : "homeContinuePage"
                        Layout.fillWidth: true
                        visible: card.pageLabel !== ""
                        text: card.pageLabel
                        textStyle: Theme.caption
                        color: Theme.textOnSurfaceVariant
                    }
                }
                AppIcon {
                    objectName: root.placeholder ? "" : "homeContinueArrow"
                    name: "arrow_forward"
                    mirror: true
                    color: Theme.primary
                }
            }
        }
    }
    Item { Layout.preferredHeight: Theme.spacing.xxl }
}
