import QtQuick
import QtQuick.Layouts
import Varmesh.Theme

// The messages page's header, 56 high: the search box filling the width, then the plus button.
Rectangle {
    id: root

    required property var pageState

    implicitHeight: 56
    color: AppTheme.pageBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        spacing: 6

        MessagesSearchField {
            objectName: "searchBox"
            Layout.fillWidth: true
            text: root.pageState.searchText
            connectionError: root.pageState.connectionError
            connectionBusy: root.pageState.connectionBusy
            connectionLabel: root.pageState.connectionLabel
            onEdited: text => root.pageState.searchText = text
            onRetryRequested: root.pageState.retryConnection()
        }

        MessagesPlusMenuButton {
            objectName: "plusMenuButton"
            pendingCount: root.pageState.pendingRequestCount
            pendingBadge: root.pageState.systemRowBadge
            onEntryChosen: value => root.pageState.openPlusEntry(value)
        }
    }
}
