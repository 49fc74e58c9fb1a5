import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The credentials belong to the other role: offer that role's sign-in, or another account.
Rectangle {
    id: root
    objectName: "roleMismatchNotice"

    // The account's actual role name ("student" or "teacher").
    property string actualRole
    // The "Use a different account" button; a notice that only leads on goes without it.
    property bool offersOtherAccount: true
    readonly property string roleLabel: Texts.current.roleLabel(root.actualRole)

    signal goToActualRole()
    signal useDifferentAccount()

    implicitHeight: content.implicitHeight + 2 * Theme.spacing.xl
    radius: Theme.radius.md
    color: Theme.surface
    border.width: 1
    border.color: Theme.alpha(Theme.error, 0.4)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.spacing.xl
        spacing: Theme.spacing.md

        AppIcon {
            name: "sync"
            size: Theme.px(32)
            color: Theme.error
        }
        AppText {
            Layout.fillWidth: true
            text: Texts.s.roleMismatchTitle
            textStyle: Theme.titleMedium
            Accessible.role: Accessible.Heading
        }
        AppText {
            objectName: "roleMismatchMessage"
            Layout.fillWidth: true
            text: Texts.s.roleMismatchMessage.split("{role}").join(root.roleLabel)
            textStyle: Theme.bodyLarge
            color: Theme.textOnSurfaceVariant
        }
        AppButton {
            objectName: "roleMismatchGoButton"
            Layout.topMargin: Theme.spacing.sm
            fullWidth: true
            text: Texts.s.roleMismatchGoTo.replace("{role}", root.roleLabel)
            onClicked: root.goToActualRole()
        }
        AppButton {
            objectName: "roleMismatchOtherButton"
            visible: root.offersOtherAccount
            fullWidth: true
            variant: "text"
            text: Texts.s.roleMismatchOtherAccount
            onClicked: root.useDifferentAccount()
        }
    }
}
