import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The four sections of the home screen, top to bottom. The loading skeleton shows the same
// sections over placeholder books (`placeholder`: no actions, no reveal).
ColumnLayout {
    id: root

    property bool placeholder: false
    property int banner: HomeStatus.None
    property string greeting
    required property HomeBooksModel continueReading
    required property HomeBooksModel myBooks
    required property HomeBooksModel recentlyDownloaded
    property string userId
    property bool signingOut: false
    property bool revealCards: false

    signal addCodeRequested()
    signal signOutRequested()
    signal actionRequested(int action, string bookId)

    spacing: 0

    HomeHeaderSection {
        Layout.fillWidth: true
        placeholder: root.placeholder
        banner: root.banner
        greeting: root.greeting
        signingOut: root.signingOut
        onAddCodeRequested: if (!root.placeholder) root.addCodeRequested()
        onSignOutRequested: if (!root.placeholder) root.signOutRequested()
    }
    HomeContinueReadingSection {
        Layout.fillWidth: true
        placeholder: root.placeholder
        model: root.continueReading
        onActionRequested: (action, bookId) => {
            if (!root.placeholder)
                root.actionRequested(action, bookId)
        }
    }
    HomeMyBooksSection {
        Layout.fillWidth: true
        placeholder: root.placeholder
        model: root.myBooks
        userId: root.userId
        reveal: !root.placeholder && root.revealCards
        animate: !root.placeholder
        onActionRequested: (action, bookId) => {
            if (!root.placeholder)
                root.actionRequested(action, bookId)
        }
    }
    HomeRecentSection {
        Layout.fillWidth: true
        placeholder: root.placeholder
        model: root.recentlyDownloaded
    }
}
