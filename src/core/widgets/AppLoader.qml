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

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: root.visible
    }
}
