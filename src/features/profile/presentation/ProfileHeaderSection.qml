import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// The avatar with its small edit button at the lower end corner, and beside it the full name
// and the user name.
RowLayout {
    id: root

    property bool placeholder: false
    property string fullName
    property string username
    property url avatarSource
    signal avatarRequested()

    spacing: Theme.spacing.lg

    Item {
        implicitWidth: Theme.px(88)
        implicitHeight: Theme.px(88)
        Layout.alignment: Qt.AlignVCenter

        AppAvatar {
            objectName: root.placeholder ? "" : "profileAvatar"
            size: Theme.px(88)
            source: root.avatarSource
            Accessible.ignored: true
        }
        AppIconButton {
            id: avatarButton
            objectName: root.placeholder ? "" : "profileAvatarButton"
            // The lower end corner: the right in left-to-right layouts, mirrored otherwise.
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: Theme.px(32)
            height: Theme.px(32)
            iconName: "edit"
            iconSize: Theme.px(16)
            iconColor: Theme.textOnPrimary
            tooltip: Texts.s.profileEditPhoto
            enabled: !root.placeholder
            background: Rectangle {
                radius: width / 2
                color: avatarButton.hovered ? Qt.darker(Theme.primary, 1.1) : Theme.primary
                border.width: avatarButton.visualFocus ? 3 : 2
                border.color: avatarButton.visualFocus ? Theme.textOnSurface : Theme.surface
            }
            onClicked: root.avatarRequested()
        }
    }

    ColumnLayout {
        spacing: Theme.spacing.xs
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter

        AppText {
            objectName: root.placeholder ? "" : "profileFullName"
            text: root.fullName
            textStyle: Theme.headlineLarge
            color: Theme.primary
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        AppText {
            objectName: root.placeholder ? "" : "profileUsername"
            text: root.username
            color: Theme.textOnSurfaceVariant
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            Layout.fillWidth: true
            visible: text !== ""
        }
    }
}
