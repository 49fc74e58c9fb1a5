import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// Inside the "Continue offline" sheet: what offline use offers, and the button to go on.
ColumnLayout {
    id: root

    signal continueRequested()

    spacing: Theme.spacing.md

    AppIcon {
        name: "wifi_off"
        size: Theme.px(32)
        color: Theme.warning
    }
    AppText {
        Layout.fillWidth: true
        text: Texts.s.offlineInfoTitle
        textStyle: Theme.titleMedium
    }
    AppText {
        Layout.fillWidth: true
        text: Texts.s.offlineInfoText
        textStyle: Theme.bodyLarge
        color: Theme.textOnSurfaceVariant
    }
    AppButton {
        objectName: "offlineInfoContinueButton"
        Layout.topMargin: Theme.spacing.sm
        fullWidth: true
        text: Texts.s.offlineInfoButton
        onClicked: root.continueRequested()
    }
}
