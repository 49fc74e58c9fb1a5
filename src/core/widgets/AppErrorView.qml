import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// A centred error: icon, message, an outline "Retry" button when `hasRetry`, and a text button
// with `secondaryLabel` when that label is set and `hasSecondary`.
Item {
    id: root

    property string message
    property bool hasRetry: false
    property string secondaryLabel
    property bool hasSecondary: false
    signal retryRequested()
    signal secondaryRequested()

    implicitWidth: column.implicitWidth + 2 * Theme.spacing.xl
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.xl

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(Theme.px(480), root.width - 2 * Theme.spacing.xl)
        spacing: Theme.spacing.lg

        AppIcon {
            name: "error"
            size: Theme.px(64)
            color: Theme.error
            Layout.alignment: Qt.AlignHCenter
        }
        AppText {
            objectName: "errorMessage"
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            // An alert, so that a screen reader says the error when it appears or changes.
            Accessible.role: Accessible.AlertMessage
        }
        AppButton {
            variant: "outline"
            iconName: "refresh"
            text: Texts.s.retry
            visible: root.hasRetry
            Layout.alignment: Qt.AlignHCenter
            onClicked: root.retryRequested()
        }
        AppButton {
            variant: "text"
            text: root.secondaryLabel
            visible: root.hasSecondary && root.secondaryLabel !== ""
            Layout.alignment: Qt.AlignHCenter
            onClicked: root.secondaryRequested()
        }
    }
}
