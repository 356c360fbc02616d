import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The recent searches: "Search history cleared" when there are none; else the header with
// "Clear" and the entries, newest first, with a hairline between two of them.
ColumnLayout {
    id: section

    property var model: null
    property bool empty: true

    signal clearRequested()
    signal opened(int row)

    spacing: 0

    AppText {
        objectName: "recentCleared"
        Layout.fillWidth: true
        Layout.topMargin: 24
        visible: section.empty
        text: AppTexts.texts.text("userSearchCleared")
        variant: AppTextVariant.Caption
        textColor: AppTheme.tertiaryText
        horizontalAlignment: Text.AlignHCenter
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 8
        visible: !section.empty

        AppText {
            Layout.fillWidth: true
            text: AppTexts.texts.text("userSearchRecent")
            variant: AppTextVariant.Caption
            textColor: AppTheme.secondaryText
            maxLines: 1
            overflow: Text.ElideRight
            wrapMode: Text.NoWrap
        }

        AppButton {
            objectName: "clearRecentButton"
            variant: AppButtonVariant.Inline
            label: AppTexts.texts.text("userSearchClear")
            pressAction: () => section.clearRequested()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: entries.implicitHeight
        visible: !section.empty
        radius: 12
        color: AppTheme.surface

        Column {
            id: entries
            width: parent.width

            Repeater {
                model: section.model

                RecentSearchTile {
                    required property int index
                    objectName: "recentTile"
                    width: entries.width
                    onClicked: section.opened(index)

                    Rectangle {
                        anchors.top: parent.top
                        anchors.left: parent.left
                        anchors.leftMargin: 64
                        anchors.right: parent.right
                        height: 1
                        visible: index > 0
                        color: AppTheme.border
                    }
                }
            }
        }
    }
}
