import QtQuick
import Varmesh.Chat

// The banners above the messages: the pinned message and the open to-dos of the chat. They are
// laid out top to bottom in this column and take no room while none shows.
Column {
    id: area

    required property ChatPageState pageState
}
