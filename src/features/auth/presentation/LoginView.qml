import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Sign-in screen of one role ("/login?role=student|teacher"). What the form column shows follows
// the state of this screen's own LoginCubit; the screen only shows states and reports choices.
Item {
    id: root
    objectName: "loginView"

    property string location
    property var params: ({})
    property var query: ({})

    readonly property string role: AppRouter.roleOf(root.query)
    readonly property var cubit: host.cubit
    readonly property var loginState: host.cubit.state
    readonly property int kind: root.loginState.kind

    // Owns this screen's cubit and closes it when the screen goes away.
    LoginCubitHost {
        id: host
    }

    Connections {
        target: host.cubit
        function onStateChanged() {
            const s = host.cubit.state
            // Signed in even when this device could not keep everything; the user is told.
            if (!s.infoToast.isEmpty)
                Toasts.showInfo(Texts.message(s.infoToast))
            if (!s.errorToast.isEmpty)
                Toasts.showError(Texts.message(s.errorToast))
            if (s.kind === LoginStatus.Success)
                AppRouter.go("/home")
        }
        function onResendAnswered(sent) {
            if (otpLoader.item)
                otpLoader.item.resendFinished(sent)
        }
    }

    Component.onCompleted: loginForm.focusFirstField()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(56)

            AppIconButton {
                objectName: "loginBackButton"
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing.sm
                anchors.verticalCenter: parent.verticalCenter
                iconName: "arrow_back"
                mirrorIcon: true
                tooltip: Texts.s.loginBack
                onClicked: AppRouter.go("/welcome")
            }
        }

        AuthSplitLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            maximumFormWidth: 420
            imageSource: "qrc:/qt/qml/Tallowmere/Kit/assets/images/hero_login.jpg"

            // The default case: greeting, form, offline prompt and the sign-up line.
            ColumnLayout {
                id: formCase
                objectName: "loginFormCase"
                Layout.fillWidth: true
                spacing: Theme.spacing.lg
                visible: root.kind !== LoginStatus.RoleMismatch && root.kind !== LoginStatus.NeedsVerification
                         && root.kind !== LoginStatus.OfflineNoSession

                AuthFormHeader {
                    Layout.fillWidth: true
                    Layout.bottomMargin: Theme.spacing.sm
                    title: Texts.s.loginGreeting.replace(
                               "{role}", Texts.current.roleLabel(root.role).toLowerCase())
                    subtitle: Texts.s[host.subtitleKey(root.role)]
                }
                LoginFormSection {
                    id: loginForm
                    Layout.fillWidth: true
                    role: root.role
                    loading: root.kind === LoginStatus.Loading
                    onSubmitted: (identifier, password, rememberMe) =>
                                 host.cubit.signIn(root.role, identifier, password, rememberMe)
                    onForgotPasswordRequested: AppRouter.push("/forgot-password?role=" + root.role)
                }
                OfflineLoginPromptSection {
                    Layout.fillWidth: true
                    onContinueOffline: host.cubit.continueOffline()
                }
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.spacing.sm
                    spacing: 0
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.s.loginSignUpPrompt
                        textStyle: Theme.caption
                        color: Theme.muted
                        wrapMode: Text.NoWrap
                    }
                    AppTextLink {
                        objectName: "createAccountLink"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.s.loginCreateAccount
                        onActivated: AppRouter.go("/register?role=" + root.role)
                    }
                }
            }

            RoleMismatchNotice {
                Layout.fillWidth: true
                visible: root.kind === LoginStatus.RoleMismatch
                actualRole: root.loginState.actualRole
                onGoToActualRole: AppRouter.go("/login?role=" + root.loginState.actualRole)
                onUseDifferentAccount: host.cubit.backToForm()
            }

            // An account that signed in with its user name: the code needs its e-mail first.
            Loader {
                Layout.fillWidth: true
                active: root.kind === LoginStatus.NeedsVerification && root.loginState.emailRequired
                visible: active
                sourceComponent: VerificationEmailSection {
                    onSubmitted: email => host.cubit.sendCodeTo(email)
                }
            }

            // Recreated for each verification, so the cooldown starts as the code was sent.
            Loader {
                id: otpLoader
                Layout.fillWidth: true
                active: root.kind === LoginStatus.NeedsVerification && !root.loginState.emailRequired
                visible: active
                sourceComponent: OtpVerificationForm {
                    title: Texts.s.verifyAccountTitle
                    message: Texts.s.verifyAccountMessage.replace("{email}", root.loginState.email)
                    isBusy: root.loginState.isSubmitting
                    hasResend: true
                    startWithCooldown: root.loginState.codeSent
                    onSubmitted: code => host.cubit.verifyCode(code)
                    onResendRequested: host.cubit.requestResend()
                }
            }

            OfflineLoginPanel {
                Layout.fillWidth: true
                visible: root.kind === LoginStatus.OfflineNoSession
                onContinueOffline: host.cubit.continueOffline()
                onBack: AppRouter.go("/welcome")
            }
        }
    }
}
