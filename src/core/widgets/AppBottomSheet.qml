import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tallowmere.Kit

// A modal sheet rising from the bottom of the window, on the surface colour with rounded top
// corners. Put the content inside; call show() (or open()) and close(). `accessibleName` is what
// a screen reader announces for the sheet.
Popup {
    id: root

    default property alias content: body.data
    property real maximumWidth: Theme.px(640)
    property string accessibleName

    function show() { root.open() }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(root.maximumWidth, parent ? parent.width : root.maximumWidth)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: Theme.spacing.xl
    topPadding: Theme.spacing.lg + Theme.px(4) + Theme.spacing.md
    implicitHeight: body.childrenRect.height + topPadding + bottomPadding

    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.4) }

    enter: Transition {
        NumberAnimation { property: "y"; from: root.parent ? root.parent.height : 0
            duration: Theme.reducedMotion ? 0 : 220; easing.type: Easing.OutCubic }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -Theme.radius.lg
            radius: Theme.radius.lg
            color: Theme.surface
        }
        Rectangle {
            width: Theme.px(32)
            height: Theme.px(4)
            radius: height / 2
            color: Theme.outline
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Theme.spacing.lg
        }
    }

    // A popup is not an item, so its content carries what a screen reader announces.
    contentItem: Item {
        id: body
        Accessible.role: Accessible.Dialog
        Accessible.name: root.accessibleName
    }
}
