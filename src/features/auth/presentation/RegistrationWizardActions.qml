import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// The wizard's buttons: "Back" from step 2 on, and "Continue" (steps 1 to 4) or "Submit"
// (step 5), enabled only while the step is complete and busy while a request runs.
RowLayout {
    id: root

    property bool firstStep: true
    property bool lastStep: false
    property bool canContinue: false
    property bool busy: false
    signal backRequested()
    signal forwardRequested()

    spacing: Theme.spacing.md

    AppButton {
        objectName: "registrationBackButton"
        visible: !root.firstStep
        variant: "outline"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        text: Texts.s.registrationBack
        enabled: !root.busy
        onClicked: root.backRequested()
    }
    AppButton {
        objectName: "registrationForwardButton"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        text: root.lastStep ? Texts.s.registrationSubmit : Texts.s.registrationContinue
        enabled: root.canContinue
        loading: root.busy
        onClicked: root.forwardRequested()
    }
}
