import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The second step: the code mailed to the address. There is no resend here; going back to the
// e-mail step and sending again asks for a new code.
OtpVerificationForm {
    id: root

    required property var resetState

    title: Texts.s.resetOtpTitle
    message: Texts.s.resetCodeSentTo.replace("{email}", root.resetState.email)
    isBusy: root.resetState.status === PasswordReset.Submitting
    hasResend: false
}
