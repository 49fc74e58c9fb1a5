import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// Tells the user the connection is lost (muted) or back and syncing (warning); nothing otherwise.
Rectangle {
    id: root

    required property int banner

    readonly property color tone: root.banner === HomeStatus.Syncing ? Theme.warning : Theme.muted

    objectName: "homeSyncBanner"
    visible: root.banner !== HomeStatus.None
    implicitHeight: row.implicitHeight + 2 * Theme.spacing.md
    radius: Theme.px(12)
    color: Theme.alpha(root.tone, 0.12)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: bannerText.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spacing.md
        spacing: Theme.spacing.sm

        AppIcon {
            name: root.banner === HomeStatus.Syncing ? "sync" : "wifi_off"
            size: Theme.px(18)
            color: root.tone
        }
        AppText {
            id: bannerText
            objectName: "homeSyncBannerText"
            Layout.fillWidth: true
            text: root.banner === HomeStatus.Syncing ? Texts.s.homeSyncingBanner
                                                     : Texts.s.homeOfflineBanner
            color: root.tone
            textStyle: Theme.labelMedium
            wrapMode: Text.Wrap
        }
    }
}
