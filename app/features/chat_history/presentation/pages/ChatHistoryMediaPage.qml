import QtQuick
import QtQuick.Controls.Material
import Varmesh.ChatHistory
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The photos and videos of one chat in a grid of four square columns, newest first in groups by
// period; nearing the end loads older ones. A tap opens a picture in the preview or downloads a
// video file.
Page {
    id: page
    objectName: "chatHistoryMediaPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: mediaState

    ChatHistoryMediaPageState {
        id: mediaState
        target: page.target
    }

    Component.onCompleted: Qt.callLater(() => mediaState.start())

    background: Rectangle {
        color: AppTheme.white
    }

    header: ChatHistoryTopBar {
        width: page.width
        title: AppTexts.texts.text("historyEntryMedia")
        onBackRequested: mediaState.back()
    }

    ChatHistoryListStates {
        anchors.fill: parent
        visible: mediaState.body !== ChatHistoryMediaPageState.List
        loading: mediaState.body === ChatHistoryMediaPageState.Loading
        failed: mediaState.body === ChatHistoryMediaPageState.Error
        empty: mediaState.body === ChatHistoryMediaPageState.Empty
        errorText: mediaState.errorText
        onRetryRequested: mediaState.retry()
    }

    ListView {
        id: grid
        objectName: "mediaGrid"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        visible: mediaState.body === ChatHistoryMediaPageState.List
        model: mediaState.rows
        clip: true
        ScrollBar.vertical: ScrollBar {}

        WheelStepScroller {
            flickable: grid
        }

        readonly property real cellSize: (width - 3 * 4) / 4

        function reportPosition() {
            Qt.callLater(() => mediaState.scrolled(contentY - originY, contentHeight - height))
        }

        onContentYChanged: reportPosition()
        onContentHeightChanged: reportPosition()
        onHeightChanged: reportPosition()

        delegate: Loader {
            id: line

            required property string kind
            required property var row

            width: ListView.view.width
            sourceComponent: kind === "header" ? headerRow
                           : kind === "progress" ? progressRow : cellsRow

            Component {
                id: headerRow

                AppText {
                    objectName: "groupHeader"
                    topPadding: 12
                    bottomPadding: 8
                    text: line.row.label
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
                id: cellsRow

                Item {
                    implicitHeight: grid.cellSize + 4

                    Row {
                        spacing: 4

                        Repeater {
                            model: line.row.cells

                            ChatHistoryMediaCell {
                                objectName: "mediaCell"
                                required property var modelData

                                width: grid.cellSize
                                height: grid.cellSize
                                cellData: modelData
                                Component.onCompleted: mediaState.cellShown(modelData.key)
                                onTapped: mediaState.openCell(modelData.key, page)
                                onImageFailed: mediaState.cellImageFailed(modelData.key)
                            }
                        }
                    }
                }
            }
        }
    }
}
