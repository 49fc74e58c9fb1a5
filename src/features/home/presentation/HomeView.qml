import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Interim home screen: who is signed in, and signing out (the router then shows the welcome
// screen).
Item {
    id: root
    objectName: "homeView"

    property string location
    property var params: ({})
    property var query: ({})

    HomeSessionController {
        id: session
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.px(520))
        spacing: Theme.spacing.lg

        AppText {
            objectName: "homeSignedInAs"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Texts.s.homeSignedInAs.replace("{name}", session.accountName)
            textStyle: Theme.titleMedium
        }
        AppBadge {
            objectName: "homeRoleBadge"
            Layout.alignment: Qt.AlignHCenter
            visible: session.roleName !== ""
            variant: "tertiary"
            iconName: session.roleName === "teacher" ? "school" : "person"
            text: Texts.current.roleLabel(session.roleName)
        }
        AppButton {
            objectName: "signOutButton"
            Layout.alignment: Qt.AlignHCenter
            variant: "outline"
            iconName: "logout"
            text: Texts.s.signOut
            loading: session.signingOut
            onClicked: session.signOut()
        }
    }
}
