import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The first step of a password reset: the account's e-mail address. The button needs an at sign
// in the address; the state holder sends it trimmed.
ColumnLayout {
    id: root

    required property var resetState
    signal sendRequested(string email)
    signal returnToLogin()

    readonly property bool busy: root.resetState.status === PasswordReset.Submitting
    readonly property bool canSend: emailField.text.trim().indexOf("@") >= 0

    function send() {
        if (root.canSend && !root.busy)
            root.sendRequested(emailField.text)
    }

    spacing: Theme.spacing.lg

    Component.onCompleted: {
        emailField.text = root.resetState.email
        emailField.focusField()
    }

    AuthFormHeader {
        Layout.fillWidth: true
        title: Texts.s.resetEmailTitle
        subtitle: Texts.s.resetEmailSubtitle
    }
    AppTextFormField {
        id: emailField
        objectName: "resetEmailField"
        Layout.fillWidth: true
        label: Texts.s.resetEmailLabel
        hint: Texts.s.resetEmailHint
        leadingIconName: "mail"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: root.send()
    }
    AppButton {
        objectName: "resetSendCodeButton"
        fullWidth: true
        text: Texts.s.resetSendCode
        enabled: root.canSend
        loading: root.busy
        onClicked: root.send()
    }
    Row {
        Layout.alignment: Qt.AlignHCenter
        spacing: 0
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.s.resetRemembered
            textStyle: Theme.caption
            color: Theme.muted
            wrapMode: Text.NoWrap
        }
        AppTextLink {
            objectName: "resetBackToSignInLink"
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.s.resetBackToSignIn
            onActivated: root.returnToLogin()
        }
    }
}
