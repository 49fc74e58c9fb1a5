import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Step 4: the password and its confirmation, filled from the data when shown. Every change
// reports both; the confirmation shows its error while it is not empty and differs.
ColumnLayout {
    id: root

    required property var registrationState
    signal passwordsEdited(string confirmPassword, string password)
    signal submitRequested()

    function report() { root.passwordsEdited(confirmField.text, passwordField.text) }

    spacing: Theme.spacing.lg

    Component.onCompleted: {
        passwordField.text = root.registrationState.password
        confirmField.text = root.registrationState.confirmPassword
        passwordField.focusField()
    }

    AppPasswordField {
        id: passwordField
        objectName: "newPasswordField"
        Layout.fillWidth: true
        label: Texts.s.registrationPasswordLabel
        hint: Texts.s.registrationPasswordHint
        helperText: Texts.s.registrationPasswordHelper
        onEdited: root.report()
        onAccepted: root.submitRequested()
    }
    AppPasswordField {
        id: confirmField
        objectName: "confirmPasswordField"
        Layout.fillWidth: true
        label: Texts.s.registrationConfirmLabel
        hint: Texts.s.registrationConfirmHint
        errorText: confirmField.text !== "" && confirmField.text !== passwordField.text
                   ? Texts.s.registrationConfirmMismatch : ""
        onEdited: root.report()
        onAccepted: root.submitRequested()
    }
}
