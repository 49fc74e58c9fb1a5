import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The last step: the new password, at least 8 characters, typed twice alike.
ColumnLayout {
    id: root

    required property var resetState
    signal resetRequested(string confirmation, string password)

    readonly property bool busy: root.resetState.status === PasswordReset.Submitting
    readonly property bool canReset: passwordField.text.length >= 8
                                     && confirmField.text === passwordField.text

    function submit() {
        if (root.canReset && !root.busy)
            root.resetRequested(confirmField.text, passwordField.text)
    }

    spacing: Theme.spacing.lg

    Component.onCompleted: passwordField.focusField()

    AuthFormHeader {
        Layout.fillWidth: true
        title: Texts.s.resetNewTitle
        subtitle: Texts.s.resetNewSubtitle
    }
    AppPasswordField {
        id: passwordField
        objectName: "resetNewPasswordField"
        Layout.fillWidth: true
        label: Texts.s.resetNewLabel
        hint: Texts.s.resetNewHint
        helperText: Texts.s.resetNewHelper
        onAccepted: root.submit()
    }
    AppPasswordField {
        id: confirmField
        objectName: "resetConfirmPasswordField"
        Layout.fillWidth: true
        label: Texts.s.resetConfirmLabel
        hint: Texts.s.resetConfirmHint
        errorText: confirmField.text !== "" && confirmField.text !== passwordField.text
                   ? Texts.s.resetConfirmMismatch : ""
        onAccepted: root.submit()
    }
    AppButton {
        objectName: "resetPasswordButton"
        fullWidth: true
        text: Texts.s.resetSubmit
        enabled: root.canReset
        loading: root.busy
        onClicked: root.submit()
    }
}
