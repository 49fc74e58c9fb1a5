import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// The book's contents; choosing an entry asks the book for its page.
AppBottomSheet {
    id: root
    accessibleName: Texts.s.readerContents

    property var entries: []
    signal pageChosen(int page)

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: Theme.spacing.sm

        AppText {
            text: Texts.s.readerContents
            textStyle: Theme.titleMedium
        }
        Repeater {
            model: root.entries
            delegate: AppListTile {
                required property var modelData
                Layout.fillWidth: true
                title: modelData.title
                hasAction: true
                onActivated: {
                    root.pageChosen(modelData.page);
                    root.close();
                }
            }
        }
    }
}
