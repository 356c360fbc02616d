import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatHistory
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The contact cards of one chat, newest first in groups by month, with a filter on the card's
// name. A tap on a card opens the person's chat; a tap beside it goes back with the message.
Page {
    id: page
    objectName: "chatHistoryCardsPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: cardsState

    ChatHistoryCardsPageState {
        id: cardsState
        target: page.target
    }

    // After the first frame: a fresh first batch each time the page opens.
    Component.onCompleted: Qt.callLater(() => cardsState.start())

    background: Rectangle {
        color: AppTheme.white
    }

    header: Column {
        width: page.width
        spacing: 8

        ChatHistoryTopBar {
            width: parent.width
            title: AppTexts.texts.text("historyEntryCards")
            onBackRequested: cardsState.back()
        }

        ChatHistoryFilterField {
            x: 16
            width: parent.width - 32
            placeholder: AppTexts.texts.text("historyEntryCards")
            onEdited: text => cardsState.filterText = text
        }

        Item {
            width: 1
            height: 4
        }
    }

    ChatHistoryListStates {
        anchors.fill: parent
        visible: cardsState.body !== ChatHistoryCardsPageState.List
        loading: cardsState.body === ChatHistoryCardsPageState.Loading
        failed: cardsState.body === ChatHistoryCardsPageState.Error
        empty: cardsState.body === ChatHistoryCardsPageState.Empty
        errorText: cardsState.errorText
        onRetryRequested: cardsState.retry()
    }

    ListView {
        id: list
        objectName: "entryList"
        anchors.fill: parent
        visible: cardsState.body === ChatHistoryCardsPageState.List
        model: cardsState.rows
        clip: true
        ScrollBar.vertical: ScrollBar {}

        WheelStepScroller {
            flickable: list
        }

        function reportPosition() {
            Qt.callLater(() => cardsState.scrolled(contentY - originY, contentHeight - height))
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
                           : entry.row.hasCard ? cardRow : emptyRow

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
                id: cardRow

                Rectangle {
                    objectName: "cardEntry"
                    implicitHeight: cardColumn.implicitHeight + 24
                    color: AppTheme.white

                    MouseArea {
                        anchors.fill: parent
                        onClicked: cardsState.locate(entry.index)
                    }

                    ColumnLayout {
                        id: cardColumn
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
                            objectName: "contactCard"
                            Layout.leftMargin: 48
                            Layout.preferredWidth: Math.min(280, cardColumn.width - 48)
                            implicitHeight: cardInner.implicitHeight + 20
                            radius: 8
                            color: cardTap.pressed ? AppTheme.secondaryContainer : AppTheme.white
                            border.width: 1
                            border.color: AppTheme.border

                            ColumnLayout {
                                id: cardInner
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.margins: 10
                                spacing: 8

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10

                                    Item {
                                        width: 40
                                        height: 40

                                        Rectangle {
                                            anchors.fill: parent
                                            radius: 8
                                            color: AppTheme.border
                                            visible: cardImage.status !== RoundedImage.Ready
                                        }

                                        AppText {
                                            anchors.centerIn: parent
                                            visible: cardImage.status !== RoundedImage.Ready
                                            text: entry.row.cardInitial
                                            variant: AppTextVariant.Body
                                            maxLines: 1
                                            wrapMode: Text.NoWrap
                                        }

                                        RoundedImage {
                                            id: cardImage
                                            anchors.fill: parent
                                            radius: 8
                                            source: entry.row.cardAvatarUrl
                                        }
                                    }

                                    AppText {
                                        objectName: "cardName"
                                        Layout.fillWidth: true
                                        text: entry.row.nickname
                                        variant: AppTextVariant.Body
                                        maxLines: 1
                                        overflow: Text.ElideRight
                                        wrapMode: Text.NoWrap
                                    }
                                }

                                Rectangle {
                                    Layout.fillWidth: true
                                    height: 1
                                    color: AppTheme.border
                                }

                                AppText {
                                    Layout.fillWidth: true
                                    text: AppTexts.texts.text("historyContactCard")
                                    variant: AppTextVariant.Caption
                                    maxLines: 1
                                    wrapMode: Text.NoWrap
                                }
                            }

                            MouseArea {
                                id: cardTap
                                objectName: "cardTapArea"
                                anchors.fill: parent
                                onClicked: cardsState.openCard(entry.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
