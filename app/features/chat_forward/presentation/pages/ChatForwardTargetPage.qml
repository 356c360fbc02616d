import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.ChatForward
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The forward target page: a teal title bar with a back arrow and "Select a chat", the search
// field, the user's conversations (ticks in multi-target mode, a tap sends in single-target
// mode) and, in multi-target mode, "Send(n)" at the bottom. An argument that is no forward
// shows nothing.
Page {
    id: page
    objectName: "chatForwardTargetPage"

    property var args
    readonly property alias pageState: forwardState

    ChatForwardTargetPageState {
        id: forwardState
        args: page.args
        view: page
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.brand

        IconImage {
            id: backButton
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            objectName: "forwardBack"
            width: 36
            height: 36
            fillMode: Image.Pad
            source: "qrc:/assets/icons/common/arrow_back.svg"
            sourceSize: Qt.size(24, 24)
            color: AppTheme.white
            // The page stays while its forward is being sent.
            opacity: forwardState.sending ? 0.4 : 1

            MouseArea {
                anchors.fill: parent
                enabled: !forwardState.sending
                cursorShape: Qt.PointingHandCursor
                onClicked: forwardState.back()
            }
        }

        Text {
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: AppTexts.texts.text("chatForwardTitle")
            color: AppTheme.white
            font.pixelSize: 18
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }

    Column {
        id: searchArea
        visible: forwardState.valid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        padding: 12

        Rectangle {
            width: parent.width - 24
            height: 36
            radius: 18
            color: AppTheme.secondaryContainer

            IconImage {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/assets/icons/favorites/search.svg"
                sourceSize: Qt.size(18, 18)
                color: AppTheme.tertiaryText
            }

            TextField {
                objectName: "forwardSearch"
                anchors.left: searchIcon.right
                anchors.leftMargin: 4
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                background: null
                font.pixelSize: 14
                placeholderText: AppTexts.texts.text("chatForwardSearch")
                onTextChanged: forwardState.searchText = text
            }
        }
    }

    ListView {
        id: targetList
        objectName: "forwardTargets"
        visible: forwardState.valid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: searchArea.bottom
        anchors.bottom: sendBar.visible ? sendBar.top : parent.bottom
        clip: true
        model: forwardState.targets
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        WheelStepScroller {
            flickable: targetList
        }

        delegate: Item {
            id: tile
            required property int index
            required property string conversationId
            required property string title
            required property string avatarUrl
            required property bool selected

            objectName: "forwardTarget_" + conversationId
            width: ListView.view.width
            height: 60

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                IconImage {
                    objectName: "targetMark"
                    visible: forwardState.multiTarget
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    sourceSize: Qt.size(22, 22)
                    source: tile.selected ? "qrc:/assets/icons/favorites/check_circle.svg"
                                          : "qrc:/assets/icons/favorites/circle.svg"
                    color: tile.selected ? AppTheme.brand : AppTheme.tertiaryText
                }

                AppAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 40
                    imageUrl: tile.avatarUrl
                    displayName: tile.title
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40 - 12 - (forwardState.multiTarget ? 34 : 0)
                    text: tile.title
                    color: AppTheme.ink
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.leftMargin: 68
                anchors.right: parent.right
                height: 1
                color: AppTheme.border
            }

            MouseArea {
                anchors.fill: parent
                enabled: !forwardState.sending
                cursorShape: Qt.PointingHandCursor
                onClicked: forwardState.tapRow(tile.index)
            }
        }
    }

    AppText {
        objectName: "forwardEmpty"
        anchors.centerIn: targetList
        visible: forwardState.valid && targetList.count === 0
        text: AppTexts.texts.text("chatForwardSearch")
        variant: AppTextVariant.Hint
    }

    Rectangle {
        id: sendBar
        visible: forwardState.valid && forwardState.multiTarget
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72
        color: AppTheme.surface

        AppButton {
            objectName: "forwardSend"
            anchors.fill: parent
            anchors.margins: 12
            variant: AppButtonVariant.Primary
            expand: true
            enabled: forwardState.selectedCount > 0 && !forwardState.sending
            loading: forwardState.sending
            label: AppTexts.texts.text("chatForwardSendCount").arg(forwardState.selectedCount)
            pressAction: () => forwardState.sendSelected()
        }
    }
}
