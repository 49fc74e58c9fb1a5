import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Heading of the auth forms: the logo (48), the title in the large headline style and the
// subtitle in the muted body style.
ColumnLayout {
    id: root

    property string title
    property string subtitle

    spacing: Theme.spacing.sm

    AppLogo {
        Layout.preferredWidth: Theme.px(48)
        Layout.preferredHeight: Theme.px(48)
        Layout.bottomMargin: Theme.spacing.sm
    }
    AppText {
        objectName: "authFormTitle"
        Layout.fillWidth: true
        text: root.title
        textStyle: Theme.headlineLarge
        Accessible.role: Accessible.Heading
    }
    AppText {
        Layout.fillWidth: true
        text: root.subtitle
        textStyle: Theme.bodyLarge
        color: Theme.muted
        visible: root.subtitle !== ""
    }
}
