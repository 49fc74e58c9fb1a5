import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Tallowmere.Kit
import Tallowmere.App

// "/register/success": the new account is signed in; one way on, to the library.
Item {
    id: root
    objectName: "registrationSuccessView"

    property string location
    property var params: ({})
    property var query: ({})

    Component.onCompleted: goButton.forceActiveFocus()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.px(480))
        spacing: Theme.spacing.lg

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Theme.px(160)
            Layout.preferredHeight: Theme.px(160)

            Rectangle {
                id: mask
                anchors.fill: parent
                radius: Theme.radius.lg
                color: Theme.surfaceContainerHighest
            }
            Image {
                id: picture
                anchors.fill: parent
                source: "qrc:/qt/qml/Tallowmere/Kit/assets/images/hero_registration_success.jpg"
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Theme.px(320)
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                source: picture
                maskSource: mask
                visible: picture.status === Image.Ready
                Accessible.ignored: true
            }
        }
        AppText {
            objectName: "registrationSuccessTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Texts.s.registrationSuccessTitle
            textStyle: Theme.headlineLarge
            Accessible.role: Accessible.Heading
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Texts.s.registrationSuccessText
            textStyle: Theme.bodyLarge
            color: Theme.muted
        }
        AppButton {
            id: goButton
            objectName: "registrationGoToLibrary"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacing.sm
            text: Texts.s.registrationSuccessButton
            onClicked: AppRouter.go("/home")
        }
    }
}
