import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// The sender-and-date line above a history entry: the chat's 38 by 38 avatar, the name on one
// line and the date in grey.
RowLayout {
    id: header

    property string displayName: ""
    property string initial: ""
    property string dateLabel: ""
    property string avatarUrl: ""
    property bool isSelf: false

    spacing: 10

    ChatMessageAvatar {
        initial: header.initial
        isSelf: header.isSelf
        avatarUrl: header.avatarUrl
    }

    AppText {
        objectName: "senderName"
        Layout.fillWidth: true
        text: header.displayName
        variant: AppTextVariant.Body
        maxLines: 1
        overflow: Text.ElideRight
        wrapMode: Text.NoWrap
    }

    AppText {
        objectName: "entryDate"
        text: header.dateLabel
        variant: AppTextVariant.Caption
        maxLines: 1
        wrapMode: Text.NoWrap
    }
}
