import QtQuick
import Qt5Compat.GraphicalEffects
import Tallowmere.Kit

// Shows its content as a loading skeleton while `active`: the content keeps its layout but is
// hidden, takes no pointer or keyboard input and is kept from assistive technology, which hears
// `label` instead (the root, a SkeletonFrame, answers for itself and shows no children). In its place, every drawn piece of the content (the painted part of a text,
// the box of a rectangle or image) is a rounded shape in on-surface at 10 %, with a lighter band
// (4 %) sweeping across over 1500 ms, mirrored in right-to-left layouts;
// still while motion is reduced. Boxes that hold other shapes, such as a card's face, are drawn
// fainter so that the lines inside them show.
SkeletonFrame {
    id: root

    label: Texts.s.loading
    contentHolder: body
    default property alias content: body.data
    // The shapes drawn now ({x, y, width, height, radius, text, backdrop}, in the skeleton's
    // coordinates).
    readonly property var shapes: outline.shapes
    readonly property bool shimmering: sweep.running

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    // Makes the frame a member of the accessibility tree (the frame answers the same itself).
    Accessible.role: root.active ? Accessible.Animation : Accessible.Pane
    Accessible.name: root.active ? root.label : ""

    Item {
        id: body
        anchors.fill: parent
        opacity: root.active ? 0 : 1
        // Neither taps nor the keyboard reach the placeholders; a disabled item also gives up
        // the focus it had.
        enabled: !root.active
        Accessible.ignored: root.active
    }

    SkeletonOutline {
        id: outline
        content: body
        active: root.active && root.visible
    }

    // The shapes, opaque, as the mask of the tint below; fainter for boxes that hold others.
    Item {
        id: mask
        anchors.fill: parent
        visible: false

        Repeater {
            model: root.active ? outline.shapes : []
            delegate: Rectangle {
                required property var modelData
                objectName: "skeletonShape"
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                // Lines of text are bars; boxes keep their own corners where they have them.
                radius: Math.min(modelData.radius >= 0 ? modelData.radius
                                 : modelData.text ? Theme.radius.sm / 2 : Theme.radius.sm,
                                 width / 2, height / 2)
                color: "black"
                opacity: modelData.backdrop ? 0.4 : 1
            }
        }
    }

    // The tint: 10 % everywhere but in the band, which is 4 % at its middle. One strip, wide
    // enough to cover the skeleton wherever the band is, slides across; only its place changes.
    Item {
        id: tint
        anchors.fill: parent
        visible: false
        clip: true

        Rectangle {
            anchors.fill: parent
            visible: Theme.reducedMotion
            color: Theme.alpha(Theme.textOnSurface, 0.10)
        }
        Rectangle {
            id: band
            objectName: "shimmerBand"
            readonly property real bandWidth: root.width * 0.6
            // 0 → 1: the band's middle travels from before the start edge to past the end edge.
            property real progress: 0
            readonly property real middle: -bandWidth / 2 + (root.width + bandWidth) * progress
            visible: !Theme.reducedMotion
            width: 2 * root.width + bandWidth
            height: parent.height
            x: (root.LayoutMirroring.enabled ? root.width - middle : middle) - width / 2
            readonly property real half: width > 0 ? bandWidth / 2 / width : 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Theme.alpha(Theme.textOnSurface, 0.10) }
                GradientStop { position: 0.5 - band.half; color: Theme.alpha(Theme.textOnSurface, 0.10) }
                GradientStop { position: 0.5; color: Theme.alpha(Theme.textOnSurface, 0.04) }
                GradientStop { position: 0.5 + band.half; color: Theme.alpha(Theme.textOnSurface, 0.10) }
                GradientStop { position: 1.0; color: Theme.alpha(Theme.textOnSurface, 0.10) }
            }
            NumberAnimation on progress {
                id: sweep
                from: 0
                to: 1
                duration: Theme.shimmerMs
                loops: Animation.Infinite
                running: root.active && root.visible && !Theme.reducedMotion
            }
        }
    }

    // Made only while loading: the mask draws its two sources into textures as large as the
    // skeleton, which an idle mask would keep holding.
    Loader {
        anchors.fill: parent
        active: root.active
        sourceComponent: OpacityMask {
            source: tint
            maskSource: mask
            Accessible.ignored: true
        }
    }
}
