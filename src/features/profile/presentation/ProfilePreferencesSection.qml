import QtQuick
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// "Preferences": the language and the theme, each opening its dialog, and the installed version.
AppCard {
    id: root

    required property ProfileCubitHost host
    property bool placeholder: false
    signal languageRequested()
    signal themeRequested()

    implicitHeight: column.implicitHeight + 2 * root.padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Theme.spacing.sm

        AppText {
            text: Texts.s.profilePreferences
            textStyle: Theme.titleMedium
            Layout.fillWidth: true
        }
        AppListTile {
            objectName: root.placeholder ? "" : "profileLanguageRow"
            iconName: "translate"
            title: Texts.s.profileLanguage
            hasAction: !root.placeholder
            Accessible.name: Texts.s.profileLanguage + ": " + root.host.languageName
            Layout.fillWidth: true
            onActivated: root.languageRequested()
            PreferenceValue { text: root.host.languageName }
        }
        AppListTile {
            objectName: root.placeholder ? "" : "profileThemeRow"
            iconName: root.host.dark ? "dark_mode" : "light_mode"
            title: Texts.s.profileTheme
            hasAction: !root.placeholder
            Accessible.name: Texts.s.profileTheme + ": " + root.host.themeName
            Layout.fillWidth: true
            onActivated: root.themeRequested()
            PreferenceValue { text: root.host.themeName }
        }
        AppListTile {
            objectName: root.placeholder ? "" : "profileVersionRow"
            iconName: "info"
            title: Texts.s.profileVersion
            Accessible.name: Texts.s.profileVersion + ": " + root.host.version
            Layout.fillWidth: true
            AppText {
                objectName: root.placeholder ? "" : "profileVersion"
                text: root.host.version
                color: Theme.textOnSurfaceVariant
                wrapMode: Text.NoWrap
            }
        }
    }

    // The chosen value and a chevron at the row's end.
    component PreferenceValue: Row {
        property alias text: valueText.text
        spacing: Theme.spacing.xs
        AppText {
            id: valueText
            color: Theme.textOnSurfaceVariant
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
        }
        AppIcon {
            name: "chevron_right"
            mirror: true
            color: Theme.textOnSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }
}
