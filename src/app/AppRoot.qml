import QtQuick
import QtQuick.Controls.Basic
import Tallowmere.Kit
import Tallowmere.App

// The application root, inside the window: applies the chosen language and theme to everything
// below, shows the router's page stack, and hosts the notices that can appear over any screen
// (the session, book versions and application updates), the toasts and the fullscreen escape.
Item {
    id: root

    required property Window hostWindow
    readonly property bool rightToLeft: LocaleCubit.state.rightToLeft
    readonly property AppUpdateCubit appUpdateCubit: appUpdateHost.cubit

    Binding { target: root.hostWindow; property: "color"; value: Theme.windowBackground }
    Binding { target: Theme; property: "dark"; value: ThemeCubit.state.dark }
    Binding { target: Texts; property: "locale"; value: LocaleCubit.state.name }
    // Qt's own texts of the standard controls follow the chosen language too.
    StandardTranslations { languageCode: LocaleCubit.state.name }
    Binding {
        target: Theme
        property: "scale"
        value: Theme.scaleFor(root.hostWindow.width, root.hostWindow.height)
    }
    // Animations give way to instant changes when the system asks for less motion.
    Binding { target: Theme; property: "reducedMotion"; value: MotionPreference.reducedMotion }

    // Tells the user once when the session expires, over whatever screen is shown.
    SessionExpiryGate {
        id: sessionExpiryGate
        anchors.fill: parent
    }

    // Tells the user about new versions of installed books, over whatever screen is shown.
    BookVersionUpdateGate {
        id: bookVersionUpdateGate
        parent: sessionExpiryGate
        anchors.fill: parent
    }

    // The update check runs once per process, started as soon as the root exists.
    AppUpdateCubitHost {
        id: appUpdateHost
    }

    // Tells the user once per run that a newer version of the application is published.
    AppUpdateGate {
        id: appUpdateGate
        parent: bookVersionUpdateGate
        anchors.fill: parent
        cubit: root.appUpdateCubit
    }

    Item {
        id: pageHost
        // The routed content sits inside the gates.
        parent: appUpdateGate
        anchors.fill: parent
        // Pages below the top stay alive (and keep their state) while covered.
        Repeater {
            model: AppRouter.pages
            delegate: Loader {
                id: pageLoader
                required property int index
                required property string source
                required property string location
                required property var params
                required property var query
                anchors.fill: parent
                visible: index === AppRouter.depth - 1
                Component.onCompleted: setSource(source, {
                    "location": location,
                    "params": params,
                    "query": query
                })
            }
        }
    }

    AppToast {
        anchors.fill: parent
    }

    // Escape always leaves fullscreen, whichever screen or control has the focus.
    FullScreenEscape {
        window: root.hostWindow
    }

    Component.onCompleted: {
        if (!StorageStatus.persistent)
            Toasts.showInfo(Texts.t("storageNotPersistent"))
    }
}
