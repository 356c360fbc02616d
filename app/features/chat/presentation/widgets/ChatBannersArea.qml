import QtQuick
import Varmesh.Chat

// The banners above the messages: the pinned message and the open to-dos of the chat. They are
// laid out top to bottom in this column and take no room while none shows.
Column {
    id: area

    required property ChatPageState pageState

    ChatBannersState {
        id: banners
        page: area.pageState
    }

    ChatPinnedBanner {
        objectName: "pinnedBanner"
        width: area.width
        visible: banners.pinnedShown
        text: banners.pinnedText
        onTapped: banners.jumpToPinned()
        onCloseTapped: banners.unpin()
    }

    ChatTodoBanner {
        objectName: "todoBanner"
        width: area.width
        visible: banners.todoShown
        preview: banners.todoPreview
        count: banners.todoCount
        onTapped: banners.openTodos()
    }
}
