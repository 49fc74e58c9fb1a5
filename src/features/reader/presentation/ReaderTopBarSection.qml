import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tallowmere.Kit
import Tallowmere.App

// The reader's top bar: "Library" and the title at the start; in the ready state the page
// controls in the middle and zoom, bookmark, connection, fullscreen and browser at the end.
Rectangle {
    id: root

    required property ReaderCubit cubit
    // The book's title in the interface language.
    property string bookTitle: ""
    property string pageLabel: ""
    readonly property bool isReady: root.cubit.kind === ReaderCubit.Ready
    readonly property bool paged: root.isReady && root.cubit.totalPages > 1

    signal libraryRequested()
    signal previousRequested()
    signal nextRequested()
    signal contentsRequested()
    signal zoomOutRequested()
    signal zoomInRequested()
    signal fitRequested()
    signal saveRequested()
    signal fullscreenRequested()
    signal externalRequested()

    objectName: "readerTopBar"
    implicitHeight: Theme.px(56)
    color: Theme.windowBackground

    RowLayout {
        id: startRow
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing.sm
        anchors.verticalCenter: parent.verticalCenter
        // Up to the centred page controls, or up to the end controls when there are none.
        width: Math.max(0, middle.visible
                           ? (root.width - middle.implicitWidth) / 2 - 2 * Theme.spacing.md
                           : root.width - (endRow.visible ? endRow.implicitWidth : 0)
                             - 2 * Theme.spacing.md)
        spacing: Theme.spacing.sm

        ReaderLabelButton {
            objectName: "readerLibraryButton"
            iconName: "arrow_back"
            mirrorIcon: true
            text: Texts.s.readerLibrary
            onClicked: root.libraryRequested()
        }
        Rectangle {
            implicitWidth: 1
            implicitHeight: Theme.px(24)
            color: Theme.outlineVariant
        }
        AppText {
            objectName: "readerTitle"
            Layout.fillWidth: true
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: Theme.titleMedium
            text: root.isReady ? root.bookTitle : Texts.s.readerTitle
        }
    }

    RowLayout {
        id: middle
        objectName: "readerPagination"
        anchors.centerIn: parent
        visible: root.paged
        spacing: Theme.spacing.xs

        AppIconButton {
            objectName: "readerPreviousPage"
            iconName: "chevron_left"
            mirrorIcon: true
            tooltip: Texts.s.readerPreviousPage
            enabled: root.cubit.currentPage >= 2
            onClicked: root.previousRequested()
        }
        AppText {
            objectName: "readerPageLabel"
            text: root.pageLabel
        }
        AppIconButton {
            objectName: "readerNextPage"
            iconName: "chevron_right"
            mirrorIcon: true
            tooltip: Texts.s.readerNextPage
            enabled: root.cubit.currentPage < root.cubit.totalPages
            onClicked: root.nextRequested()
        }
    }

    RowLayout {
        id: endRow
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing.sm
        anchors.verticalCenter: parent.verticalCenter
        visible: root.isReady
        spacing: Theme.spacing.xs

        ReaderLabelButton {
            objectName: "readerContentsButton"
            iconName: "menu_book"
            text: Texts.s.readerContents
            visible: root.paged
            onClicked: root.contentsRequested()
        }
        Rectangle {
            radius: Theme.radius.md
            color: "transparent"
            border.width: 1
            border.color: Theme.outlineVariant
            implicitWidth: zoomRow.implicitWidth + Theme.spacing.sm
            implicitHeight: zoomRow.implicitHeight

            RowLayout {
                id: zoomRow
                anchors.centerIn: parent
                spacing: 0
                AppIconButton {
                    objectName: "readerZoomOut"
                    iconName: "zoom_out"
                    tooltip: Texts.s.readerZoomOut
                    onClicked: root.zoomOutRequested()
                }
                AppText {
                    objectName: "readerZoomLabel"
                    text: root.cubit.zoomFactor > 0 ? root.cubit.zoomLabel(Texts.locale) : ""
                }
                AppIconButton {
                    objectName: "readerZoomIn"
                    iconName: "zoom_in"
                    tooltip: Texts.s.readerZoomIn
                    onClicked: root.zoomInRequested()
                }
            }
        }
        AppIconButton {
            objectName: "readerFitToWidth"
            // Back to 100 %; the kit's icon set has no fit-to-width symbol yet.
            iconName: "refresh"
            tooltip: Texts.s.readerFitToWidth
            onClicked: root.fitRequested()
        }
        Rectangle {
            visible: root.paged
            implicitWidth: 1
            implicitHeight: Theme.px(24)
            color: Theme.outlineVariant
        }
        ReaderLabelButton {
            objectName: "readerSaveButton"
            iconName: "bookmark"
            // Filled and in the primary colour once the position was saved.
            filledIcon: root.cubit.isBookmarked
            tint: root.cubit.isBookmarked ? Theme.primary : Theme.textOnSurfaceVariant
            text: Texts.s.readerSave
            visible: root.paged
            onClicked: root.saveRequested()
        }
        Row {
            objectName: "readerConnection"
            spacing: Theme.spacing.xs
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(8)
                height: Theme.px(8)
                radius: width / 2
                color: root.cubit.isOnline ? Theme.success : Theme.warning
            }
            AppText {
                objectName: "readerConnectionLabel"
                text: root.cubit.isOnline ? Texts.s.readerOnline : Texts.s.readerOffline
                textStyle: Theme.caption
            }
        }
        AppIconButton {
            objectName: "readerFullscreen"
            iconName: root.cubit.isFullscreen ? "fullscreen_exit" : "fullscreen"
            tooltip: Texts.s.readerFullscreen
            onClicked: root.fullscreenRequested()
        }
        AppIconButton {
            objectName: "readerOpenExternally"
            iconName: "open_in_new"
            tooltip: Texts.s.readerOpenExternally
            visible: root.cubit.isRemoteContent && root.cubit.hasExternalUrl
            onClicked: root.externalRequested()
        }
    }
}
