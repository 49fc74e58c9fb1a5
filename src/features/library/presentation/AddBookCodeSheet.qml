import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Unlocks a book with an access code. Each opening gets its own state holder; `added` follows a
// successful redemption (the library passes its refresh), after which the sheet closes.
AppBottomSheet {
    id: root
    accessibleName: Texts.s.libraryAddBookCode

    signal added()
    // This opening's host, made when the sheet opens and destroyed (with its cubit) when it closes.
    property AccessCodeCubitHost host: null
    readonly property var cubit: root.host ? root.host.cubit : null

    Component {
        id: hostComponent
        AccessCodeCubitHost { language: Texts.locale }
    }

    function dropHost() {
        if (root.host) {
            root.host.destroy()
            root.host = null
        }
    }

    function showSheet() {
        root.dropHost()
        root.host = hostComponent.createObject(root)
        codeField.text = ""
        root.show()
        // Ready to type the code at once; Enter unlocks.
        codeField.focusField()
    }
    function submit() {
        if (codeField.text.trim().length > 0 && root.cubit)
            root.cubit.startRedeem(codeField.text)
    }

    objectName: "addBookCodeSheet"
    onClosed: root.dropHost()

    Connections {
        target: root.cubit
        function onStateChanged() {
            if (root.cubit.state.kind !== AccessCodeStatus.Success)
                return
            const message = root.host.successMessage
            root.close()
            root.added()
            Toasts.showSuccess(message)
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing.md

        AppText {
            Layout.fillWidth: true
            text: Texts.s.libraryAddBookCode
            textStyle: Theme.titleMedium
        }
        AppText {
            Layout.fillWidth: true
            text: Texts.s.accessCodeMessage
            color: Theme.textOnSurfaceVariant
            wrapMode: Text.Wrap
        }
        AppTextFormField {
            id: codeField
            objectName: "accessCodeField"
            Layout.fillWidth: true
            label: Texts.s.accessCodeLabel
            hint: Texts.s.accessCodeHint
            leadingIconName: "key"
            onAccepted: root.submit()
            errorText: root.cubit && root.cubit.state.kind === AccessCodeStatus.Error
                ? Texts.current.errorStateText(root.cubit.state.errorKind,
                                               root.cubit.state.errorMessage)
                : ""
        }
        AppButton {
            objectName: "accessCodeUnlock"
            Layout.fillWidth: true
            text: Texts.s.accessCodeUnlock
            hasAction: codeField.text.trim().length > 0
            loading: root.cubit !== null && root.cubit.state.kind === AccessCodeStatus.Submitting
            onClicked: root.submit()
        }
    }
}
