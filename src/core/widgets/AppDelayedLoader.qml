import QtQuick
import Tallowmere.Kit

// Makes its content once `when` has held for `delay` ms and drops it as soon as `when` ends.
// Loading indicators and skeletons sit in one: most waits here (a cached list, a local page) end
// within a moment, and showing nothing for them beats a flash of placeholders, which would also
// have to be built and drawn. The delay starts again each time `when` turns true.
Loader {
    id: root

    property bool when: false
    property int delay: Theme.loadingIndicatorDelayMs

    active: root.when && !wait.running

    Timer {
        id: wait
        interval: root.delay
        running: root.when
    }
}
