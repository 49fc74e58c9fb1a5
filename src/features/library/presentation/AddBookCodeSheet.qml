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
    property var cubit: null

    function showSheet() {
        if (root.cubit)
            root.cubit.dispose()
        root.cubit = LibraryCubitFactory.createAccessCodeCubit(root)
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
    onClosed: {
        if (root.cubit) {
            root.cubit.dispose()
            root.cubit = null
        }
    }

    Connections {
        target: root.cubit
        function onStateChanged() {
            const state = root.cubit.state
            if (state.kind !== 2 /* success */)
                return
            const title = Texts.locale === "ar" ? state.bookTitleAr : state.bookTitleEn
            const message = state.hasBook
                ? Texts.s.accessCodeAddedTitled.replace("{title}", "\"" + title + "\"")
                : Texts.s.accessCodeAdded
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
            errorText: root.cubit && root.cubit.state.kind === 3 /* error */
                ? Texts.current.errorStateText(root.cubit.state.errorKind,
                                               root.cubit.state.errorMessage)
                : ""
        }
        AppButton {
            objectName: "accessCodeUnlock"
            Layout.fillWidth: true
            text: Texts.s.accessCodeUnlock
            hasAction: codeField.text.trim().length > 0
            loading: root.cubit !== null && root.cubit.state.kind === 1 /* submitting */
            onClicked: root.submit()
        }
    }
}
