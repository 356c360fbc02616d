import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatHistory
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The files of one chat, newest first in groups by period, with a filter on the file name. A tap
// on a file card downloads and opens the file; a tap beside it goes back with the message.
Page {
    id: page
    objectName: "chatHistoryFilesPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: filesState

    ChatHistoryFilesPageState {
        id: filesState
        target: page.target
    }

    // After the first frame: a fresh first batch each time the page opens.
    Component.onCompleted: Qt.callLater(() => filesState.start())

    background: Rectangle {
        color: AppTheme.white
    }

    header: Column {
        width: page.width
        spacing: 8

        ChatHistoryTopBar {
            width: parent.width
            title: AppTexts.texts.text("historyEntryFiles")
            onBackRequested: filesState.back()
        }

        ChatHistoryFilterField {
            x: 16
            width: parent.width - 32
            placeholder: AppTexts.texts.text("historyEntryFiles")
            onEdited: text => filesState.filterText = text
        }

        Item {
            width: 1
            height: 4
        }
    }

    ChatHistoryListStates {
        anchors.fill: parent
        visible: filesState.body !== ChatHistoryFilesPageState.List
        loading: filesState.body === ChatHistoryFilesPageState.Loading
        failed: filesState.body === ChatHistoryFilesPageState.Error
        empty: filesState.body === ChatHistoryFilesPageState.Empty
        errorText: filesState.errorText
        onRetryRequested: filesState.retry()
    }

    ListView {
        id: list
        objectName: "entryList"
        anchors.fill: parent
        visible: filesState.body === ChatHistoryFilesPageState.List
        model: filesState.rows
        clip: true
        ScrollBar.vertical: ScrollBar {}

        WheelStepScroller {
            flickable: list
        }

        function reportPosition() {
            Qt.callLater(() => filesState.scrolled(contentY - originY, contentHeight - height))
        }

        onContentYChanged: reportPosition()
        onContentHeightChanged: reportPosition()
        onHeightChanged: reportPosition()

        delegate: Loader {
            id: entry

            required property int index
            required property string kind
            required property var row

            width: ListView.view.width
            sourceComponent: kind === "header" ? headerRow
                           : kind === "progress" ? progressRow
                           : entry.row.hasFile ? fileRow : emptyRow

            Component {
                id: headerRow

                AppText {
                    objectName: "groupHeader"
                    leftPadding: 16
                    topPadding: 12
                    bottomPadding: 4
                    text: entry.row.label
                    variant: AppTextVariant.Caption
                    maxLines: 1
                    wrapMode: Text.NoWrap
                }
            }

            Component {
                id: progressRow

                Item {
                    height: 56

                    AppSpinner {
                        objectName: "loadingMoreIndicator"
                        anchors.centerIn: parent
                    }
                }
            }

            Component {
                id: emptyRow

                Item {
                    height: 0
                }
            }

            Component {
                id: fileRow

                Rectangle {
                    objectName: "fileEntry"
                    implicitHeight: fileColumn.implicitHeight + 24
                    color: AppTheme.white

                    MouseArea {
                        anchors.fill: parent
                        onClicked: filesState.locate(entry.index)
                    }

                    ColumnLayout {
                        id: fileColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        ChatHistoryEntryHeader {
                            Layout.fillWidth: true
                            displayName: entry.row.senderName
                            initial: entry.row.initial
                            dateLabel: entry.row.date
                            avatarUrl: entry.row.avatarUrl
                            isSelf: entry.row.own
                        }

                        Rectangle {
                            objectName: "fileCard"
                            Layout.fillWidth: true
                            Layout.leftMargin: 48
                            implicitHeight: 64
                            radius: 8
                            color: cardTap.pressed ? AppTheme.border : AppTheme.secondaryContainer

                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 12

                                ChatHistoryFileTypeIcon {
                                    typeColor: entry.row.typeColor
                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2

                                    AppText {
                                        objectName: "fileName"
                                        Layout.fillWidth: true
                                        text: entry.row.fileName
                                        variant: AppTextVariant.Body
                                        maxLines: 1
                                        overflow: Text.ElideRight
                                        wrapMode: Text.NoWrap
                                    }

                                    AppText {
                                        objectName: "fileCaption"
                                        Layout.fillWidth: true
                                        visible: entry.row.caption.length > 0
                                        text: entry.row.caption
                                        variant: AppTextVariant.Caption
                                        maxLines: 1
                                        wrapMode: Text.NoWrap
                                    }
                                }
                            }

                            MouseArea {
                                id: cardTap
                                objectName: "cardTapArea"
                                anchors.fill: parent
                                onClicked: filesState.download(entry.index, page)
                            }
                        }
                    }
                }
            }
        }
    }
}
