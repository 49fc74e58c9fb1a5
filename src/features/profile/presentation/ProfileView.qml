import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The profile destination: the user's avatar, name, details, account actions and the language
// and theme choices. Everything a field, a tile or a dialog row shows comes from the host; this
// file lays it out and opens the dialogs.
Item {
    id: root
    objectName: "profileView"

    property string location
    property var params: ({})
    property var query: ({})

    ProfileCubitHost {
        id: profileHost
        language: Texts.locale
        onSignedOut: {
            if (root.visible)
                AppRouter.go("/welcome")
        }
    }
    readonly property int kind: profileHost.kind

    Component.onCompleted: profileHost.cubit.startLoad()

    // Keeps the focused control in view while the keyboard moves through the page.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { root.revealFocus() }
    }
    function revealFocus() {
        const item = root.Window.activeFocusItem
        if (!item || !scroll.visible)
            return
        let inside = false
        for (let p = item.parent; p; p = p.parent) {
            if (p === scroll.contentItem) {
                inside = true
                break
            }
        }
        if (!inside)
            return
        const top = item.mapToItem(scroll.contentItem, 0, 0).y - Theme.spacing.lg
        const bottom = top + item.height + 2 * Theme.spacing.lg
        if (top < scroll.contentY)
            scroll.contentY = Math.max(0, top)
        else if (bottom > scroll.contentY + scroll.height)
            scroll.contentY = Math.min(scroll.contentHeight - scroll.height, bottom - scroll.height)
    }

    // The page's content column: at most 900 wide, centred, 32 from every edge.
    readonly property real contentWidth: Math.min(root.width - 2 * Theme.spacing.xxl,
                                                  Theme.px(900))

    ProfileAvatarDialog {
        id: avatarDialog
        options: profileHost.avatarOptions
        onChosen: (id) => profileHost.chooseAvatar(id)
    }
    ProfileChoiceDialog {
        id: themeDialog
        objectName: "profileThemeDialog"
        title: Texts.s.profileChooseTheme
        rowPrefix: "themeOption_"
        options: profileHost.themeOptions
        onChosen: (value) => profileHost.chooseTheme(value)
    }
    ProfileChoiceDialog {
        id: languageDialog
        objectName: "profileLanguageDialog"
        title: Texts.s.profileChooseLanguage
        rowPrefix: "languageOption_"
        options: profileHost.languageOptions
        onChosen: (value) => profileHost.chooseLanguage(value)
    }
    AppDialog {
        id: signOutDialog
        objectName: "profileSignOutDialog"
        variant: "confirm"
        destructive: true
        iconName: "logout"
        title: Texts.s.profileSignOutTitle
        message: Texts.s.profileSignOutMessage
        confirmLabel: Texts.s.profileSignOut
        cancelLabel: Texts.s.profileCancel
        onAnswered: (result) => {
            if (result === true)
                profileHost.signOut()
        }
    }

    AppErrorView {
        objectName: "profileError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.px(520))
        visible: root.kind === ProfileStatus.Error
        message: Texts.current.errorStateText(profileHost.cubit.state.errorKind,
                                              profileHost.cubit.state.errorMessage)
        hasRetry: true
        onRetryRequested: profileHost.cubit.startLoad()
    }
    AppEmptyStateWidget {
        objectName: "profileMissingData"
        anchors.fill: parent
        visible: root.kind === ProfileStatus.MissingData
        iconName: "person"
        title: Texts.s.profileMissingData
        actionLabel: Texts.s.profileSignInAgain
        hasAction: !profileHost.signingOut
        onActionRequested: profileHost.signOut()
    }
    AppEmptyStateWidget {
        objectName: "profileUnauthenticated"
        anchors.fill: parent
        visible: root.kind === ProfileStatus.Unauthenticated
        iconName: "lock"
        title: Texts.s.profileUnauthenticated
        actionLabel: Texts.s.profileSignIn
        hasAction: true
        onActionRequested: AppRouter.go("/welcome")
    }

    // The loading skeleton, once the load has lasted a moment: the same page over placeholder
    // values, taking no input.
    AppDelayedLoader {
        anchors.fill: parent
        when: root.kind === ProfileStatus.Loading
        sourceComponent: Item {
            clip: true

            AppSkeletonizer {
                objectName: "profileSkeleton"
                x: (parent.width - width) / 2
                y: Math.max(Theme.spacing.xxl, (parent.height - height) / 2)
                width: root.contentWidth
                height: skeletonContent.implicitHeight
                active: parent.visible
                label: Texts.s.profileLoading

                ProfileContent {
                    id: skeletonContent
                    width: parent.width
                    placeholder: true
                    host: profileHost
                }
            }
        }
    }

    Flickable {
        id: scroll
        objectName: "profileScroll"
        anchors.fill: parent
        visible: root.kind === ProfileStatus.Success
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 2 * Theme.spacing.xxl)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ProfileContent {
            id: content
            x: (scroll.width - width) / 2
            // Centred in the window while it is shorter than the window.
            y: Math.max(Theme.spacing.xxl, (scroll.height - implicitHeight) / 2)
            width: root.contentWidth
            host: profileHost
            onAvatarRequested: avatarDialog.openWith()
            onEditRequested: AppRouter.push("/profile/edit")
            onSignOutRequested: signOutDialog.open()
            onLanguageRequested: languageDialog.open()
            onThemeRequested: themeDialog.open()
        }
    }
}
