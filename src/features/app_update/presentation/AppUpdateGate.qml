import QtQuick
import Tallowmere.Kit
import Tallowmere.App

// Wraps the routed content, shown unchanged, and tells the user once per run that a newer version
// is published: with the download link the user may open it in the browser, without one the
// dialog only informs. The prompt waits for the window's next frame, so it never appears before
// the first screen does.
Item {
    id: root

    objectName: "appUpdateGate"

    required property AppUpdateCubit cubit
    // Shown at most once in the life of the gate.
    property bool shown: false

    function showWhenDrawn() {
        NextFrame.after(root, () => root.showPrompt())
    }

    function showPrompt() {
        const state = root.cubit.state
        prompt.withLink = state.hasDownloadUrl
        prompt.link = state.downloadUrl
        prompt.message = root.cubit.promptMessage(Texts.locale)
        prompt.open()
    }

    function follow() {
        if (root.shown || !root.cubit || root.cubit.state.kind !== AppUpdateStatus.Available)
            return
        root.shown = true
        root.showWhenDrawn()
    }

    Connections {
        target: root.cubit
        function onStateChanged() { root.follow() }
    }

    // The check may have finished before the gate existed.
    Component.onCompleted: root.follow()

    // The message follows a language change while the dialog is open.
    Connections {
        target: Texts
        function onLocaleChanged() {
            if (prompt.opened)
                prompt.message = root.cubit.promptMessage(Texts.locale)
        }
    }

    AppDialog {
        id: prompt

        property bool withLink: false
        property string link

        objectName: "appUpdateDialog"
        variant: prompt.withLink ? "confirm" : "info"
        iconName: "update"
        title: Texts.s.appUpdateTitle
        confirmLabel: Texts.s.appUpdateNow
        cancelLabel: Texts.s.appUpdateLater

        onAnswered: result => {
            root.cubit.markPromptHandled()
            if (prompt.withLink && result === true)
                root.cubit.startOpenDownloadLink(prompt.link)
        }
    }
}
