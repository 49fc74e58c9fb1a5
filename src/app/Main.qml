import QtQuick
import QtQuick.Controls
import Tallowmere.Kit

ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    title: "Tallowmere Books LMS"
    AppLogo { anchors.centerIn: parent; width: 96; height: 96 }
}
