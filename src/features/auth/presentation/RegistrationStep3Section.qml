import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Step 3: the book access code, filled from the data when shown; every change is reported (the
// state holder keeps it trimmed).
ColumnLayout {
    id: root

    required property var registrationState
    signal codeEdited(string code)
    signal submitRequested()

    spacing: Theme.spacing.xs

    Component.onCompleted: {
        codeField.text = root.registrationState.accessCode
        codeField.focusField()
    }

    AppTextFormField {
        id: codeField
        objectName: "accessCodeField"
        Layout.fillWidth: true
        label: Texts.s.registrationAccessCodeLabel
        hint: Texts.s.registrationAccessCodeHint
        leadingIconName: "key"
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onEdited: text => root.codeEdited(text)
        onAccepted: root.submitRequested()
    }
    AppText {
        Layout.fillWidth: true
        text: Texts.s.registrationAccessCodeCaption
        textStyle: Theme.caption
        color: Theme.muted
    }
}
