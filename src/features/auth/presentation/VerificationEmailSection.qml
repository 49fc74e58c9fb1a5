import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Asks for the e-mail address of an unverified account that signed in with its user name: the
// code can only be mailed to an address. `submitted(email)` carries the trimmed text.
ColumnLayout {
    id: root

    property bool isBusy: false

    signal submitted(string email)

    readonly property string email: emailField.text.trim()
    readonly property bool canSubmit: !root.isBusy && /^[^@\s]+@[^@\s]+$/.test(root.email)

    function submit() {
        if (root.canSubmit)
            root.submitted(root.email)
    }

    spacing: Theme.spacing.lg

    Component.onCompleted: emailField.focusField()

    AuthFormHeader {
        Layout.fillWidth: true
        title: Texts.s.verifyAccountTitle
        subtitle: Texts.s.verifyAccountEmailPrompt
    }

    AppTextFormField {
        id: emailField
        objectName: "verificationEmailField"
        Layout.fillWidth: true
        label: Texts.s.verifyAccountEmailLabel
        hint: Texts.s.loginIdentifierHint
        leadingIconName: "mail"
        inputMethodHints: Qt.ImhEmailCharactersOnly
        enabled: !root.isBusy
        onAccepted: root.submit()
    }

    AppButton {
        objectName: "verificationEmailSendButton"
        fullWidth: true
        text: Texts.s.verifyAccountSendCode
        enabled: root.canSubmit
        loading: root.isBusy
        onClicked: root.submit()
    }
}
