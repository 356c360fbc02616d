import QtQuick
import Varmesh.Chat

// What every row of the message list shares: its place and key, the list it is in, the page
// state it reports to, and the day separator above the row's own content. A row's content is
// given as its children and comes below the separator.
Column {
    id: row

    required property int index
    required property string messageKey
    required property string separatorText
    property ListView listView: null

    readonly property ChatPageState pageState: listView ? listView.pageState : null
    readonly property real windowWidth: listView ? listView.windowWidth : width

    width: listView ? listView.width : implicitWidth

    ChatDaySeparator {
        width: row.width
        visible: row.separatorText.length > 0
        text: row.separatorText
    }
}
