import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Five equal bars: the steps up to the current one in the primary colour, the rest outlined.
RowLayout {
    id: root
    objectName: "registrationStepIndicator"

    property int step: 1
    readonly property int stepCount: 5

    spacing: Theme.spacing.xs
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Texts.s.registrationStepOf.replace("{step}", root.step)

    Repeater {
        model: root.stepCount
        delegate: Rectangle {
            required property int index
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(4)
            radius: height / 2
            color: index < root.step ? Theme.primary : Theme.outline
            Accessible.ignored: true
        }
    }
}
