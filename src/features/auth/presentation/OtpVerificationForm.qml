import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// E-mail code entry shared by sign-in, registration and password reset: header, a 6-character
// code field, the verify button and, when `hasResend`, a resend button with a 30 s cooldown.
// `submitted(code)` carries the trimmed code; `resendRequested()` must be answered with
// resendFinished(sent), and a sent code starts the cooldown.
ColumnLayout {
    id: root

    property string title
    property string message
    property bool isBusy: false
    property bool hasResend: false
    property int codeLength: 6
    property int resendCooldownSeconds: 30
    property bool startWithCooldown: false
    readonly property alias controller: controller

    signal submitted(string code)
    signal resendRequested()

    function resendFinished(sent) { controller.resendFinished(sent) }

    spacing: Theme.spacing.lg

    OtpVerificationController {
        id: controller
        busy: root.isBusy
        hasResend: root.hasResend
        codeLength: root.codeLength
        resendCooldownSeconds: root.resendCooldownSeconds
        onSubmitRequested: code => root.submitted(code)
        onResendRequested: root.resendRequested()
    }

    Component.onCompleted: {
        if (root.startWithCooldown && root.hasResend)
            controller.startCountdown()
        codeField.focusField()
    }
    Component.onDestruction: controller.stop()

    AuthFormHeader {
        Layout.fillWidth: true
        title: root.title
        subtitle: root.message
    }

    AppTextFormField {
        id: codeField
        objectName: "otpCodeField"
        Layout.fillWidth: true
        label: Texts.s.otpFieldLabel
        hint: Texts.s.otpFieldHint
        helperText: Texts.s.otpHelper
        leadingIconName: "password"
        inputMethodHints: Qt.ImhDigitsOnly
        enabled: !root.isBusy
        onEdited: text => controller.code = text
        onAccepted: controller.submit()
    }

    AppButton {
        objectName: "otpVerifyButton"
        fullWidth: true
        text: Texts.s.otpVerify
        enabled: controller.canSubmit
        loading: root.isBusy
        onClicked: controller.submit()
    }

    AppButton {
        objectName: "otpResendButton"
        visible: root.hasResend
        variant: "text"
        Layout.alignment: Qt.AlignHCenter
        enabled: controller.canResend
        text: controller.countdown > 0
              ? Texts.s.otpResendIn.replace("{n}", controller.countdown)
              : Texts.s.otpResend
        onClicked: controller.resend()
    }
}
