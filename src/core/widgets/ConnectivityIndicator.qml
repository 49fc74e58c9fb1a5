import QtQuick
import Tallowmere.Kit

// Online/offline chip for the navigation rail. Takes no space until the first status is known.
// Colours and texts are properties so that the screens can bind them to the theme and text table.
Item {
    id: root

    property ConnectivityStatus status: ConnectivityStatus {}

    property color successColor: Theme.success
    property color mutedColor: Theme.muted
    property string onlineText: Texts.s.connectivityOnline
    property string offlineText: Texts.s.connectivityOffline
    property string accessiblePrefix: Texts.s.connectivityStatusPrefix
    // With an icon font, its glyphs replace the drawn wifi icon.
    property string iconFontFamily: Theme.iconFamily
    property string onlineIconText: Icons.glyph("wifi")
    property string offlineIconText: Icons.glyph("wifi_off")
    property int iconSize: 14
    property font textFont: Theme.caption.font

    readonly property bool known: root.status !== null && root.status.known
    readonly property bool online: root.known && root.status.online
    readonly property color tone: root.online ? root.successColor : root.mutedColor
    readonly property string text: root.online ? root.onlineText : root.offlineText

    visible: root.known
    implicitWidth: root.known ? chip.width : 0
    implicitHeight: root.known ? chip.height : 0
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: root.known ? root.accessiblePrefix + root.text : ""

    Rectangle {
        id: chip
        visible: root.known
        width: row.implicitWidth + 20
        height: Math.max(row.implicitHeight + 8, 24)
        radius: height / 2
        color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.12)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            Item {
                width: root.iconSize
                height: root.iconSize
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    anchors.centerIn: parent
                    visible: root.iconFontFamily.length > 0
                    text: root.online ? root.onlineIconText : root.offlineIconText
                    font.family: root.iconFontFamily
                    font.pixelSize: root.iconSize
                    color: root.tone
                }

                Canvas {
                    id: wifi
                    anchors.fill: parent
                    visible: root.iconFontFamily.length === 0
                    property color tone: root.tone
                    property bool crossed: !root.online
                    onToneChanged: requestPaint()
                    onCrossedChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d");
                        const s = width;
                        ctx.reset();
                        ctx.strokeStyle = tone;
                        ctx.fillStyle = tone;
                        ctx.lineWidth = Math.max(1.2, s / 10);
                        ctx.lineCap = "round";
                        const cx = s / 2;
                        const cy = s * 0.86;
                        for (let i = 1; i <= 3; ++i) {
                            ctx.beginPath();
                            ctx.arc(cx, cy, s * 0.24 * i, Math.PI * 1.25, Math.PI * 1.75);
                            ctx.stroke();
                        }
                        ctx.beginPath();
                        ctx.arc(cx, cy, ctx.lineWidth * 0.8, 0, Math.PI * 2);
                        ctx.fill();
                        if (crossed) {
                            ctx.beginPath();
                            ctx.moveTo(s * 0.12, s * 0.1);
                            ctx.lineTo(s * 0.88, s * 0.9);
                            ctx.stroke();
                        }
                    }
                }
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                font: root.textFont
                color: root.tone
            }
        }
    }
}
