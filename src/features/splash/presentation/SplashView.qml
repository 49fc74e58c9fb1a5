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

    // 900 ms from the window's first frame, which showed the logo already: the application's
    // root loads after that frame. Destroyed with the screen, so closing it early navigates
    // nowhere.
    Timer {
        interval: {
            const shownAt = root.Window.window ? Number(root.Window.window.shownAt) : 0
            return shownAt > 0 ? Math.max(1, 900 - (Date.now() - shownAt)) : 900
        }
        running: true
        onTriggered: AppRouter.go(root.hadAccount ? "/home" : "/welcome")
    }
}
