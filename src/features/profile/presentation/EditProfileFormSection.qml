import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The edit form: the banner of an error that belongs to no field, the three details, the three
// password fields and "Save". Each field shows the host's text for its key; while a save runs
// the fields are locked and the button shows its spinner.
ColumnLayout {
    id: root

    required property EditProfileCubitHost host
    readonly property bool locked: root.host.submitting

    spacing: Theme.spacing.lg

    function errorFor(key) {
        const text = root.host.errors[key]
        return text === undefined ? "" : text
    }

    Component.onCompleted: nameField.focusField()

    AppText {
        text: Texts.s.editProfileIntro
        color: Theme.textOnSurfaceVariant
        Layout.fillWidth: true
    }

    Rectangle {
        objectName: "editProfileErrorBanner"
        visible: root.host.hasGeneralError
        color: Theme.errorContainer
        radius: Theme.radius.md
        Layout.fillWidth: true
        implicitHeight: bannerRow.implicitHeight + 2 * Theme.spacing.md
        Accessible.role: Accessible.AlertMessage
        Accessible.name: bannerText.text

        RowLayout {
            id: bannerRow
            anchors.fill: parent
            anchors.margins: Theme.spacing.md
            spacing: Theme.spacing.sm
            AppIcon {
                name: "error"
                color: Theme.error
                Layout.alignment: Qt.AlignTop
                Accessible.ignored: true
            }
            AppText {
                id: bannerText
                objectName: "editProfileErrorText"
                text: root.host.hasGeneralError
                      ? Texts.current.errorStateText(root.host.generalErrorKind,
                                                     root.host.generalErrorMessage)
                      : ""
                color: Theme.textOnErrorContainer
                Layout.fillWidth: true
            }
        }
    }

    AppText {
        text: Texts.s.editProfileDetails
        textStyle: Theme.titleMedium
        Layout.fillWidth: true
    }
    AppTextFormField {
        id: nameField
        objectName: "editNameField"
        Layout.fillWidth: true
        label: Texts.s.editProfileFullName
        hint: Texts.s.editProfileFullNameHint
        leadingIconName: "person"
        errorText: root.errorFor("name")
        enabled: !root.locked
        Component.onCompleted: nameField.text = root.host.initialName
        onEdited: (text) => root.host.nameChanged(text)
        onAccepted: root.host.submit()
    }
    AppTextFormField {
        id: usernameField
        objectName: "editUsernameField"
        Layout.fillWidth: true
        label: Texts.s.editProfileUsername
        hint: Texts.s.editProfileUsernameHint
        helperText: Texts.s.editProfileUsernameHelp
        leadingIconName: "badge"
        errorText: root.errorFor("username")
        enabled: !root.locked
        Component.onCompleted: usernameField.text = root.host.initialUsername
        onEdited: (text) => root.host.usernameChanged(text)
        onAccepted: root.host.submit()
    }
    AppTextFormField {
        id: emailField
        objectName: "editEmailField"
        Layout.fillWidth: true
        label: Texts.s.editProfileEmail
        hint: Texts.s.editProfileEmailHint
        leadingIconName: "mail"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        errorText: root.errorFor("email")
        enabled: !root.locked
        Component.onCompleted: emailField.text = root.host.initialEmail
        onEdited: (text) => root.host.emailChanged(text)
        onAccepted: root.host.submit()
    }

    AppText {
        text: Texts.s.editProfileChangePassword
        textStyle: Theme.titleMedium
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.sm
    }
    AppText {
        text: Texts.s.editProfilePasswordNote
        textStyle: Theme.caption
        color: Theme.textOnSurfaceVariant
        Layout.fillWidth: true
    }
    AppPasswordField {
        objectName: "editOldPasswordField"
        Layout.fillWidth: true
        label: Texts.s.editProfileOldPassword
        hint: Texts.s.editProfileOldPasswordHint
        errorText: root.errorFor("oldPassword")
        enabled: !root.locked
        onEdited: (text) => root.host.oldPasswordChanged(text)
        onAccepted: root.host.submit()
    }
    AppPasswordField {
        objectName: "editNewPasswordField"
        Layout.fillWidth: true
        label: Texts.s.editProfileNewPassword
        hint: Texts.s.editProfileNewPasswordHint
        helperText: Texts.s.editProfileNewPasswordHelp
        errorText: root.errorFor("password")
        enabled: !root.locked
        onEdited: (text) => root.host.passwordChanged(text)
        onAccepted: root.host.submit()
    }
    AppPasswordField {
        objectName: "editConfirmPasswordField"
        Layout.fillWidth: true
        label: Texts.s.editProfileConfirmPassword
        hint: Texts.s.editProfileConfirmPasswordHint
        errorText: root.errorFor("confirmPassword")
        enabled: !root.locked
        onEdited: (text) => root.host.confirmPasswordChanged(text)
        onAccepted: root.host.submit()
    }

    AppButton {
        objectName: "editSaveButton"
        fullWidth: true
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.sm
        text: Texts.s.editProfileSave
        loading: root.locked
        onClicked: root.host.submit()
    }
}
