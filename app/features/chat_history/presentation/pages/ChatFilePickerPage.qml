import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatHistory
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Choosing files to send into a chat: Cancel and the title, the tabs (the chat's files, the
// favourites, images and files from the computer), the filter both lists share, the tab's list,
// and the send button with the number chosen.
Page {
    id: page
    objectName: "chatFilePickerPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: pickerState

    ChatFilePickerPageState {
        id: pickerState
        target: page.target
        embedded: page.embedded
        // A tap moves the tab bar by itself; the state may send it back to the first tab.
        onChanged: tabs.currentIndex = currentTab
    }

    background: Rectangle {
        color: AppTheme.white
    }

    header: Column {
        width: page.width

        Item {
            width: parent.width
            height: 48

            AppButton {
                objectName: "cancelButton"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                variant: AppButtonVariant.Text
                label: AppTexts.texts.text("historyCancel")
                pressAction: () => pickerState.cancel()
            }

            AppText {
                objectName: "pageTitle"
                anchors.centerIn: parent
                text: AppTexts.texts.text("pickerTitle")
                variant: AppTextVariant.AppBar
                maxLines: 1
                wrapMode: Text.NoWrap
            }
        }

        TabBar {
            id: tabs
            objectName: "tabBar"
            width: parent.width

            Repeater {
                model: ["pickerTabChat", "pickerTabFavorites", "pickerTabGallery", "pickerTabFiles"]

                AppTabButton {
                    required property string modelData
                    required property int index

                    objectName: "tab_" + index
                    text: AppTexts.texts.text(modelData)
                    font.pixelSize: 14
                    onClicked: pickerState.tabTapped(index, page)
                }
            }
        }

        Item {
            width: parent.width
            height: 52

            ChatHistoryFilterField {
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                placeholder: AppTexts.texts.text("pickerSearchHint")
                onEdited: text => pickerState.filterText = text
            }
        }
    }

    footer: Rectangle {
        width: page.width
        height: 60
        color: AppTheme.white

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.border
        }

        AppButton {
            objectName: "sendButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButtonVariant.Primary
            label: pickerState.sendLabel
            pressAction: pickerState.selectedCount > 0 ? () => pickerState.send() : null
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: pickerState.currentTab

        // The chat's files.
        Item {
            ChatHistoryListStates {
                anchors.fill: parent
                visible: pickerState.chatBody !== ChatFilePickerPageState.List
                loading: pickerState.chatBody === ChatFilePickerPageState.Loading
                failed: pickerState.chatBody === ChatFilePickerPageState.Error
                empty: pickerState.chatBody === ChatFilePickerPageState.Empty
                errorText: pickerState.chatErrorText
                onRetryRequested: pickerState.retryChat()
            }

            ListView {
                id: chatList
                objectName: "chatFileList"
                anchors.fill: parent
                visible: pickerState.chatBody === ChatFilePickerPageState.List
                model: pickerState.chatRows
                clip: true
                ScrollBar.vertical: ScrollBar {}

                WheelStepScroller {
                    flickable: chatList
                }

                function reportPosition() {
                    Qt.callLater(() => pickerState.chatScrolled(contentY - originY,
                                                                contentHeight - height))
                }

                onContentYChanged: reportPosition()
                onContentHeightChanged: reportPosition()

                delegate: Loader {
                    id: chatRow

                    required property int index
                    required property string kind
                    required property var row

                    width: ListView.view.width
                    sourceComponent: kind === "header" ? pickerHeader
                                   : kind === "progress" ? pickerProgress
                                   : chatRow.row.hasFile ? chatTile : pickerNothing

                    Component {
                        id: chatTile

                        ChatFilePickerFileTile {
                            objectName: "chatFileRow"
                            fileName: chatRow.row.fileName
                            sizeText: chatRow.row.sizeText
                            detail: chatRow.row.detail
                            typeColor: chatRow.row.typeColor
                            selected: chatRow.row.selected
                            onTapped: pickerState.toggleChatRow(chatRow.index, page)
                            onPreviewRequested: pickerState.previewChatRow(chatRow.index, page)
                        }
                    }
                }
            }
        }

        // The favourites' files and pictures.
        Item {
            ChatHistoryListStates {
                objectName: "favoriteListStates"
                anchors.fill: parent
                visible: pickerState.favoritesBody !== ChatFilePickerPageState.List
                loading: pickerState.favoritesBody === ChatFilePickerPageState.Loading
                failed: pickerState.favoritesBody === ChatFilePickerPageState.Error
                empty: pickerState.favoritesBody === ChatFilePickerPageState.Empty
                errorText: pickerState.favoritesErrorText
                onRetryRequested: pickerState.retryFavorites()
            }

            ListView {
                id: favoriteList
                objectName: "favoriteFileList"
                anchors.fill: parent
                visible: pickerState.favoritesBody === ChatFilePickerPageState.List
                model: pickerState.favoriteRows
                clip: true
                ScrollBar.vertical: ScrollBar {}

                WheelStepScroller {
                    flickable: favoriteList
                }

                function reportPosition() {
                    Qt.callLater(() => pickerState.favoritesScrolled(contentY - originY,
                                                                     contentHeight - height))
                }

                onContentYChanged: reportPosition()
                onContentHeightChanged: reportPosition()

                delegate: Loader {
                    id: favoriteRow

                    required property int index
                    required property string kind
                    required property var row

                    width: ListView.view.width
                    sourceComponent: kind === "progress" ? pickerProgress : favoriteTile

                    Component {
                        id: favoriteTile

                        ChatFilePickerFileTile {
                            objectName: "favoriteFileRow"
                            fileName: favoriteRow.row.fileName
                            sizeText: favoriteRow.row.sizeText
                            detail: favoriteRow.row.detail
                            typeColor: favoriteRow.row.typeColor
                            selected: favoriteRow.row.selected
                            onTapped: pickerState.toggleFavoriteRow(favoriteRow.index, page)
                            onPreviewRequested: pickerState.previewFavoriteRow(favoriteRow.index,
                                                                               page)
                        }
                    }
                }
            }
        }

        AppText {
            objectName: "galleryHint"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: AppTexts.texts.text("pickerGalleryHint")
            variant: AppTextVariant.Hint
        }

        AppText {
            objectName: "filesHint"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: AppTexts.texts.text("pickerFilesHint")
            variant: AppTextVariant.Hint
        }
    }

    Component {
        id: pickerHeader

        AppText {
            objectName: "groupHeader"
            leftPadding: 16
            topPadding: 12
            bottomPadding: 4
            text: parent ? parent.row.label : ""
            variant: AppTextVariant.Caption
            maxLines: 1
            wrapMode: Text.NoWrap
        }
    }

    Component {
        id: pickerProgress

        Item {
            height: 56

            AppSpinner {
                objectName: "loadingMoreIndicator"
                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: pickerNothing

        Item {
            height: 0
        }
    }
}
