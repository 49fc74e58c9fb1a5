import QtQuick
import Tallowmere.Kit

// A circular spinner: three quarters of a ring turning once a second.
Item {
    id: root

    property real size: Theme.px(24)
    property color color: Theme.primary
    property real strokeWidth: 2.5 * Theme.scale

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.role: Accessible.Animation
    Accessible.name: Texts.s.loading

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = root.strokeWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            const r = Math.min(width, height) / 2 - root.strokeWidth
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, Math.max(0, r), 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: root
            function onColorChanged() { ring.requestPaint() }
            function onStrokeWidthChanged() { ring.requestPaint() }
        }
    }

    // Turned in steps by a timer rather than by an animation: an animation redraws the window as
    // fast as it can, which on software rendering takes the processor from the work the spinner
    // waits for.
    Timer {
        interval: 33
        repeat: true
        running: root.visible
        onTriggered: ring.rotation = (ring.rotation + 12) % 360
    }
}
