import QtQuick
import Tallowmere.Kit

// One card of a row that appears in turn: card number `revealIndex` waits 70 ms for each card
// before it, then fades in and slides in from the end side (by 12 % of its width) over 280 ms.
// Without `animate` (reduced motion, the skeleton) it is shown at once.
Item {
    id: root

    property int revealIndex: 0
    property bool reveal: false
    property bool animate: true
    default property alias content: holder.data

    // Once revealed, a card stays: updates of its book never replay the animation.
    property bool _revealed: false
    readonly property real _shift: root.width * 0.12 * (root.LayoutMirroring.enabled ? -1 : 1)

    function start() {
        if (root._revealed || !root.reveal)
            return
        root._revealed = true
        if (!root.animate) {
            holder.opacity = 1
            holder.x = 0
            return
        }
        holder.opacity = 0
        holder.x = root._shift
        delay.start()
    }
    onRevealChanged: root.start()
    // Motion turned off while a reveal waits or runs: the card shows at once, never stays hidden.
    onAnimateChanged: {
        if (!root.animate) {
            delay.stop()
            slide.stop()
            holder.opacity = 1
            holder.x = 0
        }
    }
    Component.onCompleted: {
        if (!root.animate) {
            holder.opacity = 1
            root._revealed = root.reveal
        } else {
            // The card's own timer waits past the first frame; a deferred call could outlive
            // the card when the screen goes away at once (sign-out).
            root.start()
        }
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: root.animate ? 0 : 1
    }
    Timer {
        id: delay
        interval: Math.max(1, 70 * root.revealIndex)
        onTriggered: slide.start()
    }
    ParallelAnimation {
        id: slide
        NumberAnimation {
            target: holder; property: "opacity"; to: 1; duration: 280; easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: holder; property: "x"; to: 0; duration: 280; easing.type: Easing.OutCubic
        }
    }
}
