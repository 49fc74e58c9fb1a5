import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// "Continue offline": a text button that opens a sheet explaining offline use.
Item {
    id: root

    signal continueOffline()

    implicitWidth: promptButton.implicitWidth
    implicitHeight: promptButton.implicitHeight

    AppButton {
        id: promptButton
        objectName: "continueOfflinePrompt"
        anchors.horizontalCenter: parent.horizontalCenter
        variant: "text"
        iconName: "wifi_off"
        text: Texts.s.loginContinueOffline
        onClicked: sheet.show()
    }

    AppBottomSheet {
        id: sheet
        maximumWidth: Theme.px(480)
        accessibleName: Texts.s.offlineInfoTitle

        OfflineLoginInfoCard {
            width: parent.width
            onContinueRequested: {
                sheet.close()
                root.continueOffline()
            }
        }
    }
}
