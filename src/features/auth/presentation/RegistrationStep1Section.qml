import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Step 1: full name, user name and e-mail address, filled from the data when shown. Every change
// reports all three; Enter asks to go on.
ColumnLayout {
    id: root

    required property var registrationState
    signal fieldsEdited(string email, string fullName, string username)
    signal submitRequested()

    function report() { root.fieldsEdited(emailField.text, fullNameField.text, usernameField.text) }

    spacing: Theme.spacing.lg

    Component.onCompleted: {
        fullNameField.text = root.registrationState.fullName
        usernameField.text = root.registrationState.username
        emailField.text = root.registrationState.email
        fullNameField.focusField()
    }

    AppTextFormField {
        id: fullNameField
        objectName: "fullNameField"
        Layout.fillWidth: true
        label: Texts.s.registrationFullNameLabel
        hint: Texts.s.registrationFullNameHint
        leadingIconName: "person"
        onEdited: root.report()
        onAccepted: root.submitRequested()
    }
    AppTextFormField {
        id: usernameField
        objectName: "usernameField"
        Layout.fillWidth: true
        label: Texts.s.registrationUsernameLabel
        hint: Texts.s.registrationUsernameHint
        helperText: Texts.s.registrationUsernameHelper
        leadingIconName: "badge"
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onEdited: root.report()
        onAccepted: root.submitRequested()
    }
    AppTextFormField {
        id: emailField
        objectName: "emailField"
        Layout.fillWidth: true
        label: Texts.s.registrationEmailLabel
        hint: Texts.s.registrationEmailHint
        leadingIconName: "mail"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onEdited: root.report()
        onAccepted: root.submitRequested()
    }
}
