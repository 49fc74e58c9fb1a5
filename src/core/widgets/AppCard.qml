import QtQuick
import Tallowmere.Kit

// A card on the surface colour with a soft shadow. A `tappable` card emits `clicked` (mouse,
// Space or Enter) and lifts by 2 units while hovered, over 180 ms, or at once with reduced motion.
Item {
    id: root

    property bool tappable: false
    property real padding: Theme.spacing.lg
    property color color: Theme.surface
    // Hover reaches disabled items too (for tooltips); a disabled card does not react to it.
    readonly property bool hovered: hoverArea.containsMouse && root.enabled
    readonly property real lift: root.tappable && root.hovered ? Theme.px(2) : 0
    default property alias content: body.data
    // Where the shadow and face are drawn: by default under the card's own content. Cards side
    // by side may share one item lying exactly over their parent (same place and size): all
    // their faces are then drawn first and their pictures and texts after, each kind in one go.
    // Card by card, a face between two cards' titles keeps the scene graph from drawing the
    // titles together, and a screenful of cards costs a draw call for each piece of each card.
    property Item faceLayer: null
    // The face: what is drawn there lies under the content of every card sharing the layer. In
    // the card's own coordinates, lifted with it.
    readonly property Item faceItem: face
    signal clicked()

    implicitWidth: body.childrenRect.width + 2 * root.padding
    implicitHeight: body.childrenRect.height + 2 * root.padding
    activeFocusOnTab: root.tappable
    Accessible.role: root.tappable ? Accessible.Button : Accessible.Pane
    // A screen reader's "activate" arrives here.
    Accessible.onPressAction: {
        if (root.tappable && root.enabled)
            root.clicked()
    }

    Keys.onPressed: event => {
        if (root.tappable && (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                              || event.key === Qt.Key_Enter)) {
            event.accepted = true
            root.clicked()
        }
    }

    Item {
        id: frame
        objectName: "cardFrame"
        width: root.width
        height: root.height

        Item {
            id: face
            objectName: "cardFace"
            // In a face layer it is no longer the card's child, so it follows the card's place,
            // lift, opacity and visibility itself.
            parent: root.faceLayer ? root.faceLayer : frame
            x: root.faceLayer ? root.x : 0
            y: root.faceLayer ? root.y + frame.y : 0
            width: root.width
            height: root.height
            opacity: root.faceLayer ? root.opacity : 1
            visible: !root.faceLayer || root.visible

            // Two layers of translucent shadow stand in for a blur. Only their rim below the
            // card shows; an opaque card hides the rest, so each is cut to a band as tall as the
            // card's two corners: the same picture with a tenth of the blended pixels, which
            // software rendering pays for on every frame of a scrolling grid. A see-through card
            // keeps them whole.
            readonly property real shadowBandTop: root.opacity === 1 && root.color.a === 1
                                                  ? height - 2 * Theme.radius.md - 1 : 0
            // A loading skeleton leaves both shadows out: each would be a slab over the bottom of
            // the card.
            Rectangle {
                readonly property bool skeletonIgnored: true
                readonly property real offset: root.hovered && root.tappable ? 4 : 2
                y: Math.max(offset, face.shadowBandTop)
                width: parent.width
                height: parent.height + (root.hovered && root.tappable ? 6 : 3) - y
                radius: Theme.radius.md
                color: Theme.alpha(Theme.shadow, Theme.dark ? 0.35 : (root.hovered && root.tappable ? 0.10 : 0.06))
            }
            Rectangle {
                readonly property bool skeletonIgnored: true
                y: face.shadowBandTop
                width: parent.width
                height: parent.height + 1 - y
                radius: Theme.radius.md
                color: Theme.alpha(Theme.shadow, Theme.dark ? 0.25 : 0.05)
            }
            Rectangle {
                anchors.fill: parent
                radius: Theme.radius.md
                color: root.color
                border.width: root.activeFocus ? 2 : 1
                border.color: root.activeFocus ? Theme.primary : Theme.alpha(Theme.outline, 0.6)
            }
        }
        Item {
            id: body
            anchors.fill: parent
            anchors.margins: root.padding
        }
    }

    // Animated only while on view: a card that loses the pointer because another screen covers
    // it settles at once, instead of having the window drawn for frames nobody sees.
    onLiftChanged: {
        if (root.visible && !Theme.reducedMotion) {
            liftAnimation.to = -root.lift
            liftAnimation.restart()
        } else {
            liftAnimation.stop()
            frame.y = -root.lift
        }
    }
    NumberAnimation {
        id: liftAnimation
        target: frame
        property: "y"
        duration: 180
        easing.type: Easing.OutCubic
    }

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.tappable
        cursorShape: root.tappable && root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
