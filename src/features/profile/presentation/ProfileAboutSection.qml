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

            // A fixed number of fields: replacing the delegates of a layout while it arranges
            // them is unsafe, so each field only takes its new values.
            Repeater {
                model: 6
                delegate: ProfileInfoField {
                    required property int index
                    readonly property var entry: root.host.aboutFields[index] || ({})
                    placeholder: root.placeholder
                    fieldName: entry.name || ""
                    label: entry.label || ""
                    value: entry.text || ""
                    kind: entry.kind === undefined ? ProfileStatus.FieldLoading : entry.kind
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    onRetryRequested: root.host.retry(entry.field)
                }
            }
        }
    }
}
