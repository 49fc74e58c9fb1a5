import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The code stage: the e-mailed code that activates the new account, with resend (its countdown
// already running, as the code was just sent). The account exists by now, so leaving for the
// sign-in screen is safe: an inactive account is offered the same code entry there.
ColumnLayout {
    id: root

    required property var registrationState
    signal codeSubmitted(string code)
    signal resendRequested()
    signal backToSignIn()

    function resendFinished(sent) { form.resendFinished(sent) }

    spacing: Theme.spacing.lg

    OtpVerificationForm {
        id: form
        Layout.fillWidth: true
        title: Texts.s.registrationOtpTitle
        message: Texts.s.registrationOtpMessage.replace("{email}", root.registrationState.email)
        isBusy: root.registrationState.status === RegistrationFlow.Submitting
        hasResend: true
        startWithCooldown: true
        onSubmitted: code => root.codeSubmitted(code)
        onResendRequested: root.resendRequested()
    }
    AppText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: Texts.s.registrationOtpLater
        textStyle: Theme.caption
        color: Theme.muted
    }
    AppTextLink {
        objectName: "registrationBackToSignIn"
        Layout.alignment: Qt.AlignHCenter
        text: Texts.s.registrationBackToSignIn
        onActivated: root.backToSignIn()
    }
}
