import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The registration wizard of one role ("/register?role=student|teacher"): five steps, then the
// e-mailed code. The screen owns its RegistrationCubit, shows its state and reports choices.
Item {
    id: root
    objectName: "registrationView"

    property string location
    property var params: ({})
    property var query: ({})

    readonly property string role: AppRouter.roleOf(root.query)
    readonly property var cubit: root.ownedCubit
    // The screen's own state holder for the role, closed with it (null until the host is set up).
    RegistrationCubitHost {
        id: host
        role: root.role
    }
    readonly property var ownedCubit: host.cubit
    readonly property var wizard: root.ownedCubit ? root.ownedCubit.state : null
    readonly property bool mismatch: root.wizard !== null && root.wizard.roleMismatchActual !== ""
    readonly property bool codeStage: root.wizard !== null
                                      && root.wizard.stage === RegistrationFlow.OtpVerification
    // What the listener last reacted to: it acts only when one of these changed.
    property string lastSignal: ""


    function goBack() {
        if (root.wizard.isFirstStep)
            AppRouter.go("/welcome")
        else
            root.cubit.previousStep()
    }
    function forward() {
        if (!root.wizard.canContinue || root.wizard.status === RegistrationFlow.Submitting)
            return
        if (!root.wizard.isLastStep)
            root.cubit.nextStep()
        else
            root.cubit.startSubmit()
    }
    function react(s) {
        const signal = [s.status, s.errorMessage, s.errorReason, s.roleMismatchActual, s.notice,
                        s.otpResent].join("|")
        if (signal === root.lastSignal)
            return
        root.lastSignal = signal
        if (s.status === RegistrationFlow.Success) {
            AppRouter.go("/register/success")
            return
        }
        if (!s.errorToast.isEmpty)
            Toasts.showError(Texts.message(s.errorToast))
        if (s.status === RegistrationFlow.Error && s.needsSignIn)
            AppRouter.go("/login?role=" + root.role)
        if (!s.successToast.isEmpty)
            Toasts.showSuccess(Texts.message(s.successToast))
    }

    Connections {
        target: root.ownedCubit
        function onStateChanged() { root.react(root.ownedCubit.state) }
        function onResendAnswered(sent) {
            if (otpLoader.item)
                otpLoader.item.resendFinished(sent)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.wizard !== null

        AppAppBar {
            objectName: "registrationAppBar"
            Layout.fillWidth: true
            title: Texts.s.registrationTitle.replace("{role}", Texts.current.roleLabel(root.role))
            // No way back from the code stage but its own link, and none on the wrong-role
            // notice.
            showBackButton: !root.codeStage && !root.mismatch
            backTooltip: Texts.s.registrationBack
            onBackRequested: root.goBack()
        }

        AuthSplitLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            maximumFormWidth: 480
            imageSource: "qrc:/qt/qml/Tallowmere/Kit/assets/images/hero_registration.jpg"

            ColumnLayout {
                objectName: "registrationForm"
                Layout.fillWidth: true
                spacing: Theme.spacing.xl
                visible: !root.codeStage && !root.mismatch

                RegistrationStepIndicator {
                    Layout.fillWidth: true
                    step: root.wizard ? root.wizard.step : 1
                }

                // Recreated for each step, so its fields are filled from the data when shown and
                // step 2's location state holder lives only while step 2 is shown.
                Loader {
                    id: stepLoader
                    Layout.fillWidth: true
                    active: root.wizard !== null && !root.codeStage && !root.mismatch
                    sourceComponent: {
                        switch (root.wizard ? root.wizard.step : 1) {
                        case 2: return step2
                        case 3: return step3
                        case 4: return step4
                        case 5: return step5
                        default: return step1
                        }
                    }
                }

                RegistrationWizardActions {
                    Layout.fillWidth: true
                    firstStep: root.wizard ? root.wizard.isFirstStep : true
                    lastStep: root.wizard ? root.wizard.isLastStep : false
                    canContinue: root.wizard ? root.wizard.canContinue : false
                    busy: root.wizard ? root.wizard.status === RegistrationFlow.Submitting : false
                    onBackRequested: root.cubit.previousStep()
                    onForwardRequested: root.forward()
                }

                Row {
                    visible: root.wizard && root.wizard.isFirstStep
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 0
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.s.registrationHaveAccount
                        textStyle: Theme.caption
                        color: Theme.muted
                        wrapMode: Text.NoWrap
                    }
                    AppTextLink {
                        objectName: "registrationSignInLink"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Texts.s.registrationSignIn
                        onActivated: AppRouter.go("/login?role=" + root.role)
                    }
                }
            }

            Loader {
                id: otpLoader
                Layout.fillWidth: true
                active: root.codeStage && !root.mismatch
                visible: active
                sourceComponent: RegistrationOtpSection {
                    registrationState: root.wizard
                    onCodeSubmitted: code => root.cubit.verifyCode(code)
                    onResendRequested: root.cubit.requestResend()
                    onBackToSignIn: AppRouter.go("/login?role=" + root.role)
                }
            }

            RoleMismatchNotice {
                Layout.fillWidth: true
                visible: root.mismatch
                offersOtherAccount: false
                actualRole: root.wizard ? root.wizard.roleMismatchActual : ""
                onGoToActualRole: AppRouter.go("/login?role=" + root.wizard.roleMismatchActual)
            }
        }
    }

    Component {
        id: step1
        RegistrationStep1Section {
            registrationState: root.wizard
            onFieldsEdited: (email, fullName, username) => root.cubit.updateStep1(email, fullName,
                                                                                  username)
            onSubmitRequested: root.forward()
        }
    }
    Component {
        id: step2
        RegistrationStep2Section {
            registrationState: root.wizard
            registrationCubit: root.cubit
        }
    }
    Component {
        id: step3
        RegistrationStep3Section {
            registrationState: root.wizard
            onCodeEdited: code => root.cubit.updateAccessCode(code)
            onSubmitRequested: root.forward()
        }
    }
    Component {
        id: step4
        RegistrationStep4Section {
            registrationState: root.wizard
            onPasswordsEdited: (confirmPassword, password) => root.cubit.updateStep4(
                                   confirmPassword, password)
            onSubmitRequested: root.forward()
        }
    }
    Component {
        id: step5
        RegistrationStep5Section {
            registrationState: root.wizard
            onTermsToggled: accepted => root.cubit.updateAcceptedTerms(accepted)
        }
    }
}
