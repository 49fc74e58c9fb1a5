import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Password reset of one role ("/forgot-password?role=…"): e-mail, code, new password, then back
// to the sign-in screen of that role. The screen owns its PasswordResetCubit.
Item {
    id: root
    objectName: "forgotPasswordView"

    property string location
    property var params: ({})
    property var query: ({})

    readonly property string role: AppRouter.roleOf(root.query)
    // The screen's own state holder, closed with it.
    PasswordResetCubitHost {
        id: host
    }
    readonly property var ownedCubit: host.cubit
    readonly property var reset: root.ownedCubit.state
    readonly property int step: root.reset ? root.reset.step : PasswordReset.Email


    // Back to the sign-in screen this one was pushed on, or to a new one of the role.
    function returnToLogin() {
        if (AppRouter.depth > 1)
            AppRouter.pop()
        else
            AppRouter.go("/login?role=" + root.role)
    }
    function goBack() {
        if (root.step === PasswordReset.Email)
            root.returnToLogin()
        else
            root.ownedCubit.back()
    }
    function react(s) {
        if (!s.successToast.isEmpty)
            Toasts.showSuccess(Texts.message(s.successToast))
        if (!s.errorToast.isEmpty)
            Toasts.showError(Texts.message(s.errorToast))
        if (s.status === PasswordReset.Completed) {
            Toasts.showSuccess(Texts.t("resetCompleted"))
            AppRouter.go("/login?role=" + root.role)
        }
    }

    Connections {
        target: root.ownedCubit
        function onStateChanged() { root.react(root.ownedCubit.state) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.reset !== null

        AppAppBar {
            objectName: "forgotPasswordAppBar"
            Layout.fillWidth: true
            showBackButton: true
            backTooltip: Texts.s.resetBack
            onBackRequested: root.goBack()
        }

        AuthSplitLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            maximumFormWidth: 420
            imageSource: "qrc:/qt/qml/Tallowmere/Kit/assets/images/hero_login.jpg"

            // Recreated for each step, so each starts from the state when it is shown.
            Loader {
                Layout.fillWidth: true
                active: root.reset !== null
                sourceComponent: root.step === PasswordReset.Otp ? otpSection
                               : root.step === PasswordReset.NewPassword ? newPasswordSection : emailSection
            }
        }
    }

    Component {
        id: emailSection
        ForgotPasswordEmailSection {
            resetState: root.reset
            onSendRequested: email => root.ownedCubit.sendCode(email)
            onReturnToLogin: root.returnToLogin()
        }
    }
    Component {
        id: otpSection
        ForgotPasswordOtpSection {
            resetState: root.reset
            onSubmitted: code => root.ownedCubit.verifyCode(code)
        }
    }
    Component {
        id: newPasswordSection
        ForgotPasswordNewPasswordSection {
            resetState: root.reset
            onResetRequested: (confirmation, password) => root.ownedCubit.resetPassword(
                                  confirmation, password)
        }
    }
}
