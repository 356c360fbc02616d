import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Chat
import Varmesh.ChatActions
import Varmesh.ChatComposer
import Varmesh.Theme

// The screen of one conversation: the header, the banners, the message area with the list and
// the new-messages banner, and the composer. Its behaviour is the ChatPageState's; each region
// is a view of its own file, so the parts of the page grow without this file.
Page {
    id: page
    objectName: "chatPage"

    required property var target
    property string locateMessageId: ""
    property bool embedded: false
    readonly property alias pageState: chatState
    readonly property alias selection: multiSelect

    ChatPageState {
        id: chatState
        target: page.target
        locateMessageId: page.locateMessageId
        embedded: page.embedded
    }

    // The message menu and multi-select; multi-select hides the header, banners and composer.
    ChatMultiSelectState {
        id: multiSelect
        page: chatState
        view: page
    }
    ChatMessageMenuState {
        id: messageMenu
        page: chatState
        multiSelect: multiSelect
        view: page
        onReplyStarted: composer.field.forceActiveFocus()
    }

    // The first-frame step runs once, after the page's first frame.
    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.target = null
            chatState.enter(page)
        }
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    // In multi-select the selection header covers the header.
    ChatMultiSelectHeader {
        objectName: "chatSelectHeader"
        parent: page.header
        anchors.fill: parent
        z: 10
        visible: multiSelect.active
        selection: multiSelect
    }

    header: ChatHeader {
        objectName: "chatHeader"
        pageState: chatState
        onBackRequested: {
            if (page.StackView.view)
                page.StackView.view.pop()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatBannersArea {
            objectName: "chatBanners"
            visible: !multiSelect.active
            Layout.fillWidth: true
            pageState: chatState
        }

        ChatMessageArea {
            objectName: "chatMessageArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            pageState: chatState
            listTopInset: 12 + translationBar.height + 6

            ChatTranslationBar {
                id: translationBar
                objectName: "chatTranslationBar"
                x: 12
                y: 12
                z: 2
                pageState: chatState
            }
        }

        ChatReplyPreview {
            objectName: "composerReplyPreview"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 6
            visible: chatState.replyDraft.messageId !== undefined && !multiSelect.active
            senderName: chatState.replyDraft.senderName || ""
            previewText: chatState.replyDraft.preview || ""
            cancellable: true
            onTapped: composerReplies.openReply(chatState.replyDraft)
            onCancelled: chatState.cancelReply()

            ChatReplyState {
                id: composerReplies
                page: chatState
            }
        }

        ChatPastedImageBanner {
            objectName: "pastedImageBanner"
            Layout.fillWidth: true
            visible: composer.composerState.hasPastedImage && !multiSelect.active
            composerState: composer.composerState
        }

        ChatPastedFileBanner {
            objectName: "pastedFileBanner"
            Layout.fillWidth: true
            visible: composer.composerState.hasCopiedFile && !multiSelect.active
            composerState: composer.composerState
        }

        DesktopChatComposer {
            id: composer
            objectName: "chatComposer"
            visible: !multiSelect.active
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            pageState: chatState
        }

        ChatMultiSelectActionBar {
            objectName: "chatSelectBar"
            visible: multiSelect.active
            Layout.fillWidth: true
            selection: multiSelect
        }
    }
}
