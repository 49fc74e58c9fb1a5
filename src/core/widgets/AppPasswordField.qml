import QtQuick
import Tallowmere.Kit

// A password field with a lock icon, obscured at first; the eye button shows or hides the text
// ("Show password" while hidden, "Hide password" while shown).
AppTextFormField {
    id: root

    property bool revealed: false

    leadingIconName: "lock"
    obscured: !root.revealed
    trailingIconName: root.revealed ? "visibility_off" : "visibility"
    trailingTooltip: root.revealed ? Texts.s.hidePassword : Texts.s.showPassword
    inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    onTrailingClicked: root.revealed = !root.revealed
}
