import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// One field of "About you": its label in capitals, then its value as its kind says: the value,
// a skeleton bar while it loads, a muted note when there is none, or an error with "Retry".
ColumnLayout {
    id: root

    property bool placeholder: false
    property string fieldName
    property string label
    property string value
    property int kind: ProfileStatus.Loading
    signal retryRequested()

    objectName: root.placeholder ? "" : "profileField_" + root.fieldName
    spacing: Theme.spacing.xs

    AppText {
        text: root.label
        textStyle: Theme.caption
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.6
        color: Theme.textOnSurfaceVariant
        Layout.fillWidth: true
    }
    AppText {
        objectName: root.placeholder ? "" : "profileFieldValue_" + root.fieldName
        visible: root.kind !== ProfileStatus.Loading
        text: root.placeholder ? "Moock Moock Moock" : root.value
        font.weight: root.kind === ProfileStatus.Resolved ? Font.DemiBold : Font.Normal
        font.italic: root.kind === ProfileStatus.NotProvided || root.kind === ProfileStatus.NotFound
        color: root.kind === ProfileStatus.LoadFailed ? Theme.error
             : root.kind === ProfileStatus.Resolved ? Theme.textOnSurface : Theme.muted
        Layout.fillWidth: true
    }
    Rectangle {
        objectName: root.placeholder ? "" : "profileFieldLoading_" + root.fieldName
        visible: root.kind === ProfileStatus.Loading
        implicitWidth: Theme.px(140)
        implicitHeight: Theme.px(16)
        radius: Theme.px(4)
        color: Theme.alpha(Theme.textOnSurface, 0.10)
        Layout.topMargin: Theme.spacing.xs
        Accessible.ignored: true
    }
    AppButton {
        objectName: root.placeholder ? "" : "profileRetry_" + root.fieldName
        visible: root.kind === ProfileStatus.LoadFailed
        variant: "text"
        iconName: "refresh"
        text: Texts.s.profileRetry
        Accessible.name: Texts.s.profileRetry + " " + root.label
        onClicked: root.retryRequested()
    }
}
