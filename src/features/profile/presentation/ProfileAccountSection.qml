import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// "Account settings": edit the profile, sign out.
AppCard {
    id: root

    property bool placeholder: false
    property bool signingOut: false
    signal editRequested()
    signal signOutRequested()

    implicitHeight: column.implicitHeight + 2 * root.padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Theme.spacing.sm

        AppText {
            text: Texts.s.profileAccountSettings
            textStyle: Theme.titleMedium
            Layout.fillWidth: true
        }
        AppListTile {
            objectName: root.placeholder ? "" : "profileEditButton"
            iconName: "account_circle"
            title: Texts.s.profileEditProfile
            hasAction: !root.placeholder
            Layout.fillWidth: true
            onActivated: root.editRequested()
            AppIcon {
                name: "chevron_right"
                mirror: true
                color: Theme.textOnSurfaceVariant
                Accessible.ignored: true
            }
        }
        AppListTile {
            objectName: root.placeholder ? "" : "profileSignOutButton"
            iconName: "logout"
            title: Texts.s.profileSignOut
            hasAction: !root.placeholder
            Layout.fillWidth: true
            // Kept focusable while signing out (focus must not vanish); a second press waits.
            onActivated: {
                if (!root.signingOut)
                    root.signOutRequested()
            }
        }
    }
}
