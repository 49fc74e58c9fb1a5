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
    property int kind: ProfileStatus.FieldLoading
    signal retryRequested()

    objectName: root.placeholder ? "" : "profileField_" + root.fieldName
    spacing: Theme.spacing.xs

    AppText {
        text: root.label
        textStyle: Theme.caption
        font: Qt.font({ family: Theme.caption.family, weight: Theme.caption.weight,
                        pixelSize: Theme.caption.pixelSize,
                        capitalization: Font.AllUppercase, letterSpacing: 0.6 })
        color: Theme.textOnSurfaceVariant
        Layout.fillWidth: true
    }
    // The value line keeps its height while the name loads, so the page does not jump.
    Item {
        Layout.fillWidth: true
        implicitHeight: valueText.implicitHeight

        AppText {
            id: valueText
            objectName: root.placeholder || root.kind === ProfileStatus.FieldLoading
                        ? "" : "profileFieldValue_" + root.fieldName
            width: parent.width
            text: root.placeholder ? "Moock Moock Moock"
                : root.kind === ProfileStatus.FieldLoading ? "" : root.value
            font: Qt.font({ family: Theme.bodyLarge.family,
                            weight: root.kind === ProfileStatus.FieldResolved ? Font.DemiBold
                                                                              : Font.Normal,
                            italic: root.kind === ProfileStatus.FieldNotProvided
                                    || root.kind === ProfileStatus.FieldNotFound,
                            pixelSize: Theme.bodyLarge.pixelSize })
            color: root.kind === ProfileStatus.FieldLoadFailed ? Theme.error
                 : root.kind === ProfileStatus.FieldResolved ? Theme.textOnSurface : Theme.muted
        }
        Rectangle {
            objectName: root.placeholder ? "" : "profileFieldLoading_" + root.fieldName
            visible: root.kind === ProfileStatus.FieldLoading && !root.placeholder
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(Theme.px(140), parent.width)
            height: Theme.px(16)
            radius: Theme.px(4)
            color: Theme.alpha(Theme.textOnSurface, 0.10)
            Accessible.ignored: true
        }
    }
    AppButton {
        objectName: root.placeholder ? "" : "profileRetry_" + root.fieldName
        visible: root.kind === ProfileStatus.FieldLoadFailed
        variant: "text"
        iconName: "refresh"
        text: Texts.s.profileRetry
        Accessible.name: Texts.s.profileRetry + " " + root.label
        onClicked: root.retryRequested()
    }
}
