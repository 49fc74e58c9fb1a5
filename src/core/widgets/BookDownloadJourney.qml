import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit

// The box over a downloading book card: stage, percentage and sizes, announced as a live region.
Rectangle {
    id: root

    // A book as the card draws it (see bookForQml), and its stage in words.
    required property var book
    required property string stageLabel

    readonly property real total: root.book.totalBytes >= 1 ? root.book.totalBytes
                                                           : root.book.fileSizeMb * 1048576
    readonly property string received: Texts.current.fileSize(root.book.downloadedBytes)
    readonly property string sizesLine: root.total < 1
        ? Texts.s.bookReceivedOnly.replace("{received}", root.received)
        : Texts.s.bookReceivedOfTotal.replace("{received}", root.received)
                                     .replace("{total}", Texts.current.fileSize(root.total))
    readonly property string percentText: Texts.current.percent(root.book.progress * 100)

    objectName: "bookDownloadJourney"
    color: Theme.inverseSurface
    radius: Theme.radius.sm
    implicitWidth: column.implicitWidth + 2 * Theme.spacing.sm
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.sm

    // A status item whose name changes is how a screen reader hears the journey. Progress
    // arrives many times a second, so the name follows at once only a new stage or the next
    // tenth of the way, and otherwise at most every two seconds.
    readonly property string liveText: root.stageLabel + ", " + root.percentText + ", " + root.sizesLine
    property string announcedText
    property string _announcedStage
    property int _announcedTenth: -1
    function announce() {
        announceLater.stop()
        root._announcedStage = root.book.stage
        root._announcedTenth = Math.floor(root.book.progress * 10)
        root.announcedText = root.liveText
    }
    onLiveTextChanged: {
        if (root.book.stage !== root._announcedStage
                || Math.floor(root.book.progress * 10) !== root._announcedTenth)
            root.announce()
        else if (!announceLater.running)
            announceLater.start()
    }
    Component.onCompleted: root.announce()
    Timer {
        id: announceLater
        interval: 2000
        onTriggered: root.announce()
    }

    Accessible.role: Accessible.StatusBar
    Accessible.name: root.announcedText

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.spacing.sm
        spacing: Theme.spacing.xs

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing.xs
            AppText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.stageLabel
                textStyle: Theme.labelMedium
                color: Theme.textOnInverseSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AppText {
                text: root.percentText
                textStyle: Theme.labelMedium
                color: Theme.textOnInverseSurface
            }
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.sizesLine
            textStyle: Theme.caption
            color: Theme.textOnInverseSurface
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
