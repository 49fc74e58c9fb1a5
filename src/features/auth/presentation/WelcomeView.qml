import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tallowmere.Kit
import Tallowmere.App

// First screen of a signed-out user: choose to continue as a student or as a teacher.
Item {
    id: root
    objectName: "welcomeView"

    property string location
    property var params: ({})
    property var query: ({})

    // Each with a texture of its own (PictureProvider), cropped to the card's picture.
    readonly property string imageFolder: "image://unshared/crop/qt/qml/Tallowmere/Kit/assets/images/"

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: page
            width: scroller.width
            height: Math.max(scroller.height, column.implicitHeight + 2 * Theme.spacing.xxl)

            ColumnLayout {
                id: column
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.spacing.xl, cards.implicitCardsWidth)
                spacing: Theme.spacing.xl

                AppLogo {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Theme.px(48)
                    Layout.preferredHeight: Theme.px(48)
                }
                AppText {
                    objectName: "welcomeTitle"
                    Layout.fillWidth: true
                    text: Texts.s.welcomeSelectAccountType
                    textStyle: Theme.headlineLarge
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.Heading
                }
                // Side by side; on two rows when the window is too narrow.
                Flow {
                    id: cards
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: column.width >= implicitCardsWidth ? implicitCardsWidth : Theme.px(260)
                    readonly property real implicitCardsWidth: 2 * Theme.px(260) + spacing
                    spacing: Theme.spacing.xl

                    RoleSelectionCard {
                        objectName: "studentRoleCard"
                        roleName: Texts.s.welcomeStudent
                        buttonText: Texts.s.welcomeContinueStudent
                        imageSource: root.imageFolder + "role_student.jpg"
                        button.objectName: "continueAsStudentButton"
                        onChosen: AppRouter.go("/login?role=student")
                    }
                    RoleSelectionCard {
                        objectName: "teacherRoleCard"
                        roleName: Texts.s.welcomeTeacher
                        buttonText: Texts.s.welcomeContinueTeacher
                        imageSource: root.imageFolder + "role_teacher.jpg"
                        button.objectName: "continueAsTeacherButton"
                        onChosen: AppRouter.go("/login?role=teacher")
                    }
                }
            }
        }
    }
}
