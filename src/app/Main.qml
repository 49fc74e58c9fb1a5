import QtQuick

// The window and the splash's logo, drawn in the first frame. The application root (AppRoot)
// loads right after it, while the splash is on view: only QtQuick is imported here, so the window
// appears about as soon as a bare one would. The start-up code gives the window the chosen
// theme's background until the root binds it, sets shownAt at the first frame and calls loadRoot()
// once the session is restored.
Window {
    id: window

    width: 1280
    height: 800
    minimumWidth: 1024
    minimumHeight: 720
    title: "Tallowmere Books LMS"
    // Shown by the start-up code once it is sized and centred.
    visible: false

    // The language is always the chosen one, whatever the operating system says.
    readonly property bool rightToLeft: root.item ? root.item.rightToLeft : false
    // The application update check's state holder, once the root has loaded.
    readonly property QtObject appUpdateCubit: root.item ? root.item.appUpdateCubit : null
    // True once the root is in place.
    readonly property bool ready: root.status === Loader.Ready
    // When the first frame was shown (ms since the epoch): the splash counts its time from it.
    property real shownAt: 0

    LayoutMirroring.enabled: window.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Where the splash page draws its logo, until the page itself is there.
    Image {
        anchors.centerIn: parent
        width: 96
        height: 96
        // A texture of its own (see PictureProvider), as the logo has everywhere.
        source: "image://unshared/fit/qt/qml/Tallowmere/Kit/assets/images/tallowmere_books_logo.png"
        fillMode: Image.PreserveAspectFit
        // Decoded at the size shown: a larger picture scaled down on screen would need mipmaps,
        // which a software renderer is slow to make, in the first frame of all.
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        smooth: true
        visible: !window.ready
        // The splash page's own logo carries the name.
        Accessible.ignored: true
    }

    // Made in one go, so that whatever the root's parts announce at once (an expired session)
    // finds the toasts in place.
    function loadRoot() {
        if (root.source.toString() !== "")
            return
        if (window.shownAt === 0)
            window.shownAt = Date.now()
        root.setSource("AppRoot.qml", { "hostWindow": window })
    }

    Loader {
        id: root
        anchors.fill: parent
    }
}
