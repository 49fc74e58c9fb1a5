import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The banner, the greeting and the add-a-code button; below 600 wide the button goes under the
// greeting at full width. Sign-out stays here until the profile screen offers it.
ColumnLayout {
    id: root

    // Drawn for the loading skeleton: nothing is named, so tests find only the real screen.
    property bool placeholder: false

    property int banner: HomeStatus.None
    property string greeting
    property bool signingOut: false
    readonly property bool narrow: root.width < Theme.px(600)

    signal addCodeRequested()
    signal signOutRequested()

    spacing: 0

    HomeSyncBanner {
        Layout.fillWidth: true
        banner: root.banner
    }
    Item {
        visible: root.banner !== HomeStatus.None
        Layout.preferredHeight: Theme.spacing.lg
    }
    GridLayout {
        Layout.fillWidth: true
        columns: root.narrow ? 1 : 3
        columnSpacing: Theme.spacing.lg
        rowSpacing: Theme.spacing.lg

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing.xs
            AppText {
                objectName: root.placeholder ? "" : "homeGreeting"
                Layout.fillWidth: true
                text: root.greeting
                textStyle: Theme.headlineLarge
                wrapMode: Text.Wrap
            }
            AppText {
                Layout.fillWidth: true
                text: Texts.s.homeGreetingSubtitle
                color: Theme.textOnSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        AppButton {
            objectName: root.placeholder ? "" : "homeAddCode"
            fullWidth: root.narrow
            iconName: "add"
            text: Texts.s.homeAddAccessCode
            onClicked: root.addCodeRequested()
        }
        AppButton {
            objectName: root.placeholder ? "" : "signOutButton"
            fullWidth: root.narrow
            variant: "outline"
            iconName: "logout"
            text: Texts.s.signOut
            loading: root.signingOut
            onClicked: root.signOutRequested()
        }
    }
    Item { Layout.preferredHeight: Theme.spacing.xxl }
}
