import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The sign-in form of one role: identifier, password, "Remember me" with the forgot-password
// link, and the "Sign in" button. Fields are sent as typed; Enter in either field submits.
ColumnLayout {
    id: root

    property string role: "student"
    property bool loading: false
    property alias identifier: identifierField.text
    property alias password: passwordField.text
    property alias rememberMe: rememberBox.checked

    signal submitted(string identifier, string password, bool rememberMe)
    signal forgotPasswordRequested()

    function submit() {
        if (!root.loading)
            root.submitted(identifierField.text, passwordField.text, rememberBox.checked)
    }
    function focusFirstField() { identifierField.focusField() }

    spacing: Theme.spacing.lg

    AppTextFormField {
        id: identifierField
        objectName: "identifierField"
        Layout.fillWidth: true
        label: Texts.s.loginIdentifierLabel
        hint: Texts.s.loginIdentifierHint
        leadingIconName: "person"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: root.submit()
    }
    AppPasswordField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        label: Texts.s.loginPasswordLabel
        hint: Texts.s.loginPasswordHint
        onAccepted: root.submit()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacing.sm

        // A tap on the box or on its label toggles it.
        Item {
            id: rememberBox
            objectName: "rememberMeBox"
            property bool checked: false
            implicitWidth: rememberRow.implicitWidth
            implicitHeight: Math.max(Theme.px(32), rememberRow.implicitHeight)
            activeFocusOnTab: true
            Accessible.role: Accessible.CheckBox
            Accessible.name: Texts.s.loginRememberMe
            Accessible.checkable: true
            Accessible.checked: rememberBox.checked
            Accessible.onPressAction: rememberBox.checked = !rememberBox.checked
            Accessible.onToggleAction: rememberBox.checked = !rememberBox.checked
            Keys.onSpacePressed: rememberBox.checked = !rememberBox.checked

            Row {
                id: rememberRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing.sm

                Rectangle {
                    width: Theme.px(20)
                    height: Theme.px(20)
                    anchors.verticalCenter: parent.verticalCenter
                    radius: Theme.px(4)
                    color: rememberBox.checked ? Theme.primary : "transparent"
                    border.width: rememberBox.checked ? 0 : 2
                    border.color: Theme.textOnSurfaceVariant

                    AppIcon {
                        anchors.centerIn: parent
                        name: "check"
                        size: Theme.px(16)
                        color: Theme.textOnPrimary
                        visible: rememberBox.checked
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: Theme.px(6)
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.primary
                        visible: rememberBox.activeFocus
                    }
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.s.loginRememberMe
                    textStyle: Theme.labelMedium
                    wrapMode: Text.NoWrap
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: rememberBox.checked = !rememberBox.checked
            }
        }
        Item { Layout.fillWidth: true }
        AppTextLink {
            objectName: "forgotPasswordLink"
            text: Texts.s.loginForgotPassword
            onActivated: root.forgotPasswordRequested()
        }
    }

    AppButton {
        objectName: "signInButton"
        fullWidth: true
        text: Texts.s.loginSignIn
        loading: root.loading
        enabled: !root.loading
        onClicked: root.submit()
    }
}
