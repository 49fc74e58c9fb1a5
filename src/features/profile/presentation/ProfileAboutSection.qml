import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// "About you": e-mail and account type, school and city, zone and country, two to a row.
AppCard {
    id: root

    required property ProfileCubitHost host
    property bool placeholder: false

    implicitHeight: column.implicitHeight + 2 * root.padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Theme.spacing.lg

        AppText {
            text: Texts.s.profileAboutYou
            textStyle: Theme.titleMedium
            Layout.fillWidth: true
        }
        GridLayout {
            columns: 2
            columnSpacing: Theme.spacing.lg
            rowSpacing: Theme.spacing.lg
            Layout.fillWidth: true

            Repeater {
                model: root.host.aboutFields
                delegate: ProfileInfoField {
                    required property var modelData
                    placeholder: root.placeholder
                    fieldName: modelData.name
                    label: modelData.label
                    value: modelData.text
                    kind: modelData.kind
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    onRetryRequested: root.host.retry(modelData.field)
                }
            }
        }
    }
}
