import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The profile page: the header, then "About you" and "Account settings" side by side from 640
// units of width (two parts to one) or one under the other, and "Preferences" below. With
// `placeholder` it shows the skeleton's stand-in values and asks for nothing.
ColumnLayout {
    id: root

    required property ProfileCubitHost host
    property bool placeholder: false
    signal avatarRequested()
    signal editRequested()
    signal signOutRequested()
    signal languageRequested()
    signal themeRequested()

    readonly property bool twoColumns: root.host.isTwoColumn(root.width / Theme.scale)

    spacing: Theme.spacing.xl

    ProfileHeaderSection {
        Layout.fillWidth: true
        placeholder: root.placeholder
        fullName: root.placeholder ? "Moock Moock" : root.host.fullName
        username: root.placeholder ? "@moock" : root.host.username
        avatarSource: root.placeholder ? "" : root.host.avatarSource
        onAvatarRequested: root.avatarRequested()
    }

    GridLayout {
        objectName: root.placeholder ? "" : "profileCards"
        Layout.fillWidth: true
        columns: root.twoColumns ? 2 : 1
        columnSpacing: Theme.spacing.lg
        rowSpacing: Theme.spacing.lg
        readonly property real third: (width - columnSpacing) / 3

        ProfileAboutSection {
            objectName: root.placeholder ? "" : "profileAboutCard"
            host: root.host
            placeholder: root.placeholder
            Layout.preferredWidth: root.twoColumns ? 2 * parent.third : parent.width
            Layout.fillHeight: root.twoColumns
            Layout.alignment: Qt.AlignTop
        }
        ProfileAccountSection {
            objectName: root.placeholder ? "" : "profileAccountCard"
            placeholder: root.placeholder
            signingOut: root.host.signingOut
            Layout.preferredWidth: root.twoColumns ? parent.third : parent.width
            Layout.fillHeight: root.twoColumns
            Layout.alignment: Qt.AlignTop
            onEditRequested: root.editRequested()
            onSignOutRequested: root.signOutRequested()
        }
        ProfilePreferencesSection {
            objectName: root.placeholder ? "" : "profilePreferencesCard"
            placeholder: root.placeholder
            host: root.host
            Layout.columnSpan: root.twoColumns ? 2 : 1
            Layout.fillWidth: true
            onLanguageRequested: root.languageRequested()
            onThemeRequested: root.themeRequested()
        }
    }
}
