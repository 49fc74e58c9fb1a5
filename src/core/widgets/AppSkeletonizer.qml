import QtQuick
import Tallowmere.Kit

// Shows its content as a loading skeleton while `active`: the content keeps its layout but is
// hidden (also from assistive technology, which hears `label` instead) under a tint that
// shimmers from on-surface at 10 % to 4 % and back over 1500 ms; still while motion is reduced.
Item {
    id: root

    property bool active: true
    property string label: Texts.s.loading
    default property alias content: body.data

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    Accessible.role: root.active ? Accessible.Animation : Accessible.Pane
    Accessible.name: root.active ? root.label : ""

    Item {
        id: body
        anchors.fill: parent
        opacity: root.active ? 0 : 1
        Accessible.ignored: root.active
    }

    Rectangle {
        id: tint
        anchors.fill: parent
        visible: root.active
        radius: Theme.radius.sm
        clip: true
        color: Theme.alpha(Theme.textOnSurface, 0.10)

        // A band of the lighter tint sweeping across, mirrored with the layout.
        Rectangle {
            id: band
            objectName: "shimmerBand"
            visible: !Theme.reducedMotion
            width: parent.width * 0.6
            height: parent.height
            property real progress: 0
            x: root.LayoutMirroring.enabled ? parent.width - width - (parent.width + width) * progress + width
                                              : -width + (parent.width + width) * progress
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Theme.alpha(Theme.textOnSurface, 0.10) }
                GradientStop { position: 0.5; color: Theme.alpha(Theme.textOnSurface, 0.04) }
                GradientStop { position: 1.0; color: Theme.alpha(Theme.textOnSurface, 0.10) }
            }
            NumberAnimation on progress {
                from: 0
                to: 1
                duration: Theme.shimmerMs
                loops: Animation.Infinite
                running: root.active && root.visible && !Theme.reducedMotion
            }
        }
    }
}
