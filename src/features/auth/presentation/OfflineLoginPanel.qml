import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Shown instead of the sign-in form while offline on a device where nobody has signed in yet:
// the form is there but disabled, with the ways on that remain.
ColumnLayout {
    id: root
    objectName: "offlineLoginPanel"

    signal continueOffline()
    signal back()

    spacing: Theme.spacing.md

    RowLayout {
        spacing: Theme.spacing.md
        AppIcon {
            name: "wifi_off"
            size: Theme.px(32)
            color: Theme.warning
            Accessible.ignored: false
            Accessible.role: Accessible.Graphic
            Accessible.name: Texts.s.offlinePanelStatus
        }
        AppBadge {
            variant: "warning"
            iconName: "cloud_off"
            text: Texts.s.offlinePanelStatus
        }
    }
    AppText {
        Layout.fillWidth: true
        text: Texts.s.offlinePanelTitle
        textStyle: Theme.headlineLarge
        Accessible.role: Accessible.Heading
    }
    AppText {
        Layout.fillWidth: true
        text: Texts.s.offlinePanelExplanation
        textStyle: Theme.bodyLarge
        color: Theme.muted
    }
    AppTextFormField {
        Layout.fillWidth: true
        enabled: false
        label: Texts.s.offlinePanelIdentifierLabel
        hint: Texts.s.loginIdentifierHint
        leadingIconName: "person"
    }
    AppTextFormField {
        Layout.fillWidth: true
        enabled: false
        obscured: true
        label: Texts.s.offlinePanelPasswordLabel
        hint: Texts.s.offlinePanelPasswordHint
        leadingIconName: "lock"
    }
    AppButton {
        fullWidth: true
        enabled: false
        text: Texts.s.offlinePanelSignIn
    }
    AppText {
        Layout.fillWidth: true
        text: Texts.s.offlinePanelFirstCaption
        textStyle: Theme.caption
        color: Theme.muted
    }
    AppButton {
        objectName: "offlinePanelContinueButton"
        fullWidth: true
        variant: "outline"
        text: Texts.s.offlinePanelContinue
        onClicked: root.continueOffline()
    }
    AppText {
        Layout.fillWidth: true
        text: Texts.s.offlinePanelSecondCaption
        textStyle: Theme.caption
        color: Theme.muted
    }
    AppButton {
        objectName: "offlinePanelBackButton"
        Layout.alignment: Qt.AlignHCenter
        variant: "text"
        // The button's icon does not mirror itself; the arrow points back in either direction.
        iconName: root.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
        text: Texts.s.offlinePanelBack
        onClicked: root.back()
    }
}
