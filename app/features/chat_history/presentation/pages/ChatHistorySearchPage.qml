import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatHistory
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The text search of one chat's history: the bar with the back arrow, the search field and
// Cancel; below it the quick entries (date, photos and videos, files, contacts), a spinner, the
// error with Retry, the empty text or the hits. Nearing the end of the hits loads more.
Page {
    id: page
    objectName: "chatHistorySearchPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: searchState

    ChatHistorySearchPageState {
        id: searchState
        target: page.target
        embedded: page.embedded
        onDefaultViewRestored: {
            searchField.text = ""
            hitList.positionViewAtBeginning()
            searchField.forceActiveFocus()
        }
    }

    Component.onCompleted: Qt.callLater(() => searchField.forceActiveFocus())

    background: Rectangle {
        color: AppTheme.white
    }

    header: Rectangle {
        width: page.width
        height: 56
        color: AppTheme.white

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4

            AppButton {
                objectName: "backButton"
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/common/arrow_back.svg"
                pressAction: () => searchState.back()
            }

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.preferredHeight: 38
                topPadding: 0
                bottomPadding: 0
                leftPadding: 12
                rightPadding: 12
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 14
                placeholderText: AppTexts.texts.text("historySearchHint")
                inputMethodHints: Qt.ImhNoPredictiveText
                background: Rectangle {
                    radius: 8
                    color: AppTheme.secondaryContainer
                    border.width: searchField.activeFocus ? 1 : 0
                    border.color: AppTheme.brand
                }
                onTextEdited: searchState.queryEdited(text)
                onAccepted: searchState.submit()
            }

            AppButton {
                objectName: "cancelButton"
                variant: AppButtonVariant.Inline
                label: AppTexts.texts.text("historyCancel")
                pressAction: () => searchState.cancel()
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.border
        }
    }

    Flickable {
        id: quickScroller
        objectName: "quickEntries"
        anchors.fill: parent
        visible: searchState.body === ChatHistorySearchPageState.Quick
        contentHeight: quickColumn.implicitHeight + 48
        clip: true

        WheelStepScroller {
            flickable: quickScroller
        }

        Column {
            id: quickColumn
            y: 32
            width: parent.width
            spacing: 20

            AppText {
                width: parent.width
                textAlign: Text.AlignHCenter
                text: AppTexts.texts.text("historyQuickCaption")
                variant: AppTextVariant.Hint
            }

            Row {
                id: entries

                // The widest label at its full size: the four equal entries grow to hold it
                // while the page has room, and only a page narrower than that shrinks labels.
                readonly property real widestLabel: {
                    let widest = 0
                    for (let i = 0; i < entryRepeater.count; ++i) {
                        const entry = entryRepeater.itemAt(i)
                        if (entry)
                            widest = Math.max(widest, entry.labelWidth)
                    }
                    return widest
                }

                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 32, Math.max(480, 4 * (widestLabel + 8)))

                Repeater {
                    id: entryRepeater

                    model: [
                        { key: "historyEntryDate", category: 1 },
                        { key: "historyEntryMedia", category: 2 },
                        { key: "historyEntryFiles", category: 3 },
                        { key: "historyEntryCards", category: 5 }
                    ]

                    delegate: Item {
                        required property var modelData
                        required property int index
                        readonly property real labelWidth: labelMetrics.advanceWidth

                        width: entries.width / 4
                        height: 32

                        TextMetrics {
                            id: labelMetrics
                            font: entryLabel.font
                            text: entryLabel.text
                        }

                        Rectangle {
                            visible: index > 0
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: 1
                            height: 16
                            color: AppTheme.border
                        }

                        AppText {
                            id: entryLabel
                            objectName: "quickEntry_" + modelData.category
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            anchors.rightMargin: 4
                            textAlign: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: AppTexts.texts.text(modelData.key)
                            textColor: AppTheme.brand
                            maxLines: 1
                            overflow: Text.ElideRight
                            wrapMode: Text.NoWrap
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10
                        }

                        TapHandler {
                            onTapped: searchState.openCategory(modelData.category)
                        }
                    }
                }
            }
        }
    }

    ChatHistoryListStates {
        anchors.fill: parent
        visible: searchState.body !== ChatHistorySearchPageState.Quick
                 && searchState.body !== ChatHistorySearchPageState.List
        loading: searchState.body === ChatHistorySearchPageState.Loading
        failed: searchState.body === ChatHistorySearchPageState.Error
        empty: searchState.body === ChatHistorySearchPageState.Empty
        errorText: searchState.errorText
        onRetryRequested: searchState.submit()
    }

    ListView {
        id: hitList
        objectName: "hitList"
        anchors.fill: parent
        visible: searchState.body === ChatHistorySearchPageState.List
        model: searchState.rows
        clip: true
        ScrollBar.vertical: ScrollBar {}

        WheelStepScroller {
            flickable: hitList
        }

        function reportPosition() {
            Qt.callLater(() => searchState.searchScrolled(contentY - originY, contentHeight - height))
        }

        onContentYChanged: reportPosition()
        onContentHeightChanged: reportPosition()

        delegate: Loader {
            id: hitRow

            required property int index
            required property string kind
            required property var row

            width: ListView.view.width
            sourceComponent: kind === "progress" ? progressRow : hitTile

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
                id: hitTile

                Rectangle {
                    objectName: "hitRow"
                    implicitHeight: hitColumn.implicitHeight + 24
                    color: hitTap.pressed ? AppTheme.secondaryContainer : AppTheme.white

                    ColumnLayout {
                        id: hitColumn
                        anchors.left: parent.left
                        anchors.right: timeText.left
                        anchors.leftMargin: 16
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        AppText {
                            objectName: "hitSender"
                            Layout.fillWidth: true
                            visible: hitRow.row.sender.length > 0
                            text: hitRow.row.sender
                            variant: AppTextVariant.Caption
                            maxLines: 1
                            overflow: Text.ElideRight
                            wrapMode: Text.NoWrap
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            ChatHistoryIcon {
                                Layout.alignment: Qt.AlignTop
                                visible: hitRow.row.media
                                size: 18
                                iconName: hitRow.row.video ? "videocam" : "image"
                                color: AppTheme.secondaryText
                            }

                            AppText {
                                objectName: "hitPreview"
                                Layout.fillWidth: true
                                span: hitRow.row.preview
                                variant: AppTextVariant.Body
                                maxLines: 2
                                overflow: Text.ElideRight
                            }
                        }
                    }

                    AppText {
                        id: timeText
                        objectName: "hitTime"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.top: parent.top
                        anchors.topMargin: 12
                        text: hitRow.row.time
                        variant: AppTextVariant.Caption
                        maxLines: 1
                        wrapMode: Text.NoWrap
                    }

                    Rectangle {
                        anchors.bottom: parent.bottom
                        x: 16
                        width: parent.width - 16
                        height: 1
                        color: AppTheme.border
                    }

                    TapHandler {
                        id: hitTap
                        onTapped: searchState.choose(hitRow.index)
                    }
                }
            }
        }
    }
}
