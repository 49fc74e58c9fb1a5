import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Step 5: the details to review and the terms of use to accept.
ColumnLayout {
    id: root

    required property var registrationState
    signal termsToggled(bool accepted)

    spacing: Theme.spacing.md

    component ReviewRow: RowLayout {
        id: row
        property string label
        property string value
        Layout.fillWidth: true
        spacing: Theme.spacing.md
        Accessible.role: Accessible.StaticText
        Accessible.name: row.label + ": " + valueText.text

        AppText {
            Layout.preferredWidth: Theme.px(100)
            Layout.alignment: Qt.AlignTop
            text: row.label
            textStyle: Theme.labelMedium
            color: Theme.textOnSurfaceVariant
            Accessible.ignored: true
        }
        AppText {
            id: valueText
            Layout.fillWidth: true
            text: row.value.trim() !== "" ? row.value : Texts.s.registrationReviewEmpty
            textStyle: Theme.bodyLarge
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }

    AppText {
        Layout.fillWidth: true
        text: Texts.s.registrationReviewTitle
        textStyle: Theme.titleMedium
        Accessible.role: Accessible.Heading
    }
    ReviewRow {
        label: Texts.s.registrationReviewName
        value: root.registrationState.fullName
    }
    ReviewRow {
        label: Texts.s.registrationReviewEmail
        value: root.registrationState.email
    }
    ReviewRow {
        label: Texts.s.registrationReviewCountry
        value: root.registrationState.countryName
    }
    ReviewRow {
        label: Texts.s.registrationReviewCity
        value: root.registrationState.cityName
    }
    ReviewRow {
        label: Texts.s.registrationReviewZone
        value: root.registrationState.zoneName
    }
    ReviewRow {
        label: Texts.s.registrationReviewSchool
        value: root.registrationState.schoolName
    }
    ReviewRow {
        label: Texts.s.registrationReviewAccessCode
        value: root.registrationState.accessCode
    }

    // A tap on the box or on its text toggles it; Space too.
    Item {
        id: termsBox
        objectName: "termsCheckBox"
        readonly property bool checked: root.registrationState.acceptedTerms
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.sm
        implicitHeight: Math.max(Theme.px(32), termsRow.implicitHeight)
        activeFocusOnTab: true
        Accessible.role: Accessible.CheckBox
        Accessible.name: Texts.s.registrationTerms
        Accessible.checkable: true
        Accessible.checked: termsBox.checked
        Accessible.onToggleAction: root.termsToggled(!termsBox.checked)
        Accessible.onPressAction: root.termsToggled(!termsBox.checked)
        Keys.onSpacePressed: root.termsToggled(!termsBox.checked)
        Component.onCompleted: termsBox.forceActiveFocus()

        RowLayout {
            id: termsRow
            anchors.fill: parent
            spacing: Theme.spacing.sm

            Rectangle {
                Layout.preferredWidth: Theme.px(20)
                Layout.preferredHeight: Theme.px(20)
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: Theme.px(2)
                radius: Theme.px(4)
                color: termsBox.checked ? Theme.primary : "transparent"
                border.width: termsBox.checked ? 0 : 2
                border.color: Theme.textOnSurfaceVariant

                AppIcon {
                    anchors.centerIn: parent
                    name: "check"
                    size: Theme.px(16)
                    color: Theme.textOnPrimary
                    visible: termsBox.checked
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: Theme.px(6)
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.primary
                    visible: termsBox.activeFocus
                }
            }
            AppText {
                Layout.fillWidth: true
                text: Texts.s.registrationTerms
                textStyle: Theme.labelMedium
                wrapMode: Text.Wrap
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.termsToggled(!termsBox.checked)
        }
    }
}
