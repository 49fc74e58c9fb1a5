import QtQuick
import Tallowmere.Kit
import Tallowmere.App

// First screen: decides once, on first build, where to go after 900 ms.
Item {
    id: root

    property string location
    property var params: ({})
    property var query: ({})

    // Read once, before waiting: a session restored at start-up leads home.
    property bool hadAccount: false
    Component.onCompleted: root.hadAccount = AppRouter.signedIn

    AppLogo {
        anchors.centerIn: parent
        width: 96
        height: 96
    }

    // Destroyed with the screen, so closing it early navigates nowhere.
    Timer {
        interval: 900
        running: true
        onTriggered: AppRouter.go(root.hadAccount ? "/home" : "/welcome")
    }
}
