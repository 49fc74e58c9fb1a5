import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// "/profile/edit", over the whole window: name, user name, e-mail and, optionally, a new
// password. The screen owns its EditProfileCubit through the host; on success it says so and
// goes back to the profile.
Item {
    id: root
    objectName: "editProfileView"

    property string location
    property var params: ({})
    property var query: ({})

    EditProfileCubitHost {
        id: editHost
        language: Texts.locale
        onSaved: {
            Toasts.showSuccess(Texts.s.editProfileSaved)
            AppRouter.go("/profile")
        }
    }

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

    function goBack() {
        if (AppRouter.depth > 1)
            AppRouter.pop()
        else
            AppRouter.go("/profile")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppAppBar {
            objectName: "editProfileAppBar"
            Layout.fillWidth: true
            title: Texts.s.editProfileTitle
            showBackButton: true
            backTooltip: Texts.s.editProfileBack
            onBackRequested: root.goBack()
        }

        AppEmptyStateWidget {
            objectName: "editProfileSignedOut"
            visible: !editHost.hasAccount
            Layout.fillWidth: true
            Layout.fillHeight: true
            iconName: "lock"
            title: Texts.s.profileUnauthenticated
            actionLabel: Texts.s.profileSignIn
            hasAction: true
            onActionRequested: AppRouter.go("/welcome")
        }

        Flickable {
            id: scroll
            objectName: "editProfileScroll"
            visible: editHost.hasAccount
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: form.implicitHeight + 2 * Theme.spacing.xxl
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            EditProfileFormSection {
                id: form
                host: editHost
                x: (scroll.width - width) / 2
                y: Theme.spacing.xxl
                width: Math.min(scroll.width - 2 * Theme.spacing.xl, Theme.px(480))
            }
        }
    }
}
