import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The books installed last, newest first, one row each with their size and a check mark;
// nothing when there is none.
ColumnLayout {
    id: root

    // Drawn for the loading skeleton: nothing is named, so tests find only the real screen.
    property bool placeholder: false

    required property HomeBooksModel model

    spacing: 0
    visible: root.model.count > 0

    AppText {
        Layout.fillWidth: true
        text: Texts.s.homeRecentlyDownloaded
        textStyle: Theme.titleMedium
    }
    Item { Layout.preferredHeight: Theme.spacing.lg }
    Repeater {
        model: root.model
        delegate: AppListTile {
            id: tile
            required property int index
            required property string bookId
            required property string bookTitle
            required property string sizeText

            objectName: root.placeholder ? "" : "homeRecent_" + tile.index
            Layout.fillWidth: true
            leftPadding: 0
            rightPadding: 0
            title: tile.bookTitle
            subtitle: tile.sizeText
            Accessible.description: tile.sizeText

            AppIcon {
                name: "check_circle"
                filled: true
                size: Theme.px(20)
                color: Theme.success
            }
        }
    }
    Item { Layout.preferredHeight: Theme.spacing.xxl }
}
