import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The owner's page to remove members, one at a time after a confirmation. Everyone but the
// signed-in user and the owner is listed; the page stays open after each removal.
Page {
    id: page
    objectName: "removeGroupMemberPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: pageState

    RemoveGroupMemberPageState {
        id: pageState
        target: page.target
        embedded: page.embedded
        onToastError: text => AppToast.error(page, text)
    }

    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.target = null
            pageState.enter()
        }
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: PageAppBar {
        showsBack: true
        backAction: () => pageState.back()
        titleText: AppTexts.texts.text("removeMembersTitle")
    }

    AppSpinner {
        anchors.centerIn: parent
        visible: pageState.hasTarget && pageState.body === RemoveGroupMemberPageState.Loading
    }

    ListView {
        id: list
        objectName: "removeList"
        anchors.fill: parent
        visible: pageState.hasTarget && pageState.body !== RemoveGroupMemberPageState.Loading
        model: pageState.members
        clip: true

        WheelStepScroller {
            flickable: list
        }

        ScrollBar.vertical: ScrollBar {}

        header: ColumnLayout {
            width: list.width
            spacing: 0

            AppText {
                Layout.fillWidth: true
                Layout.margins: 16
                text: AppTexts.texts.text("removeMembersHint")
                variant: AppTextVariant.Caption
                textColor: AppTheme.secondaryText
            }

            AppText {
                objectName: "removeNone"
                Layout.fillWidth: true
                Layout.topMargin: 48
                visible: pageState.body === RemoveGroupMemberPageState.Empty
                text: AppTexts.texts.text("removeMembersNone")
                textColor: AppTheme.secondaryText
                horizontalAlignment: Text.AlignHCenter
            }
        }

        delegate: ItemDelegate {
            id: row

            required property int index
            required property string name
            required property string faceUrl

            objectName: "removeRow"
            width: ListView.view.width
            implicitHeight: 64
            padding: 0
            leftPadding: 16
            rightPadding: 16
            onClicked: pageState.removeMember(index, page)

            background: Rectangle {
                color: row.hovered ? AppTheme.secondaryContainer : AppTheme.surface

                ListDivider {
                    anchors.top: parent.top
                    visible: row.index > 0
                    inset: 72
                }
            }

            contentItem: RowLayout {
                spacing: 12

                AppAvatar {
                    imageUrl: row.faceUrl
                    displayName: row.name
                    size: 44
                    radius: 10
                }

                AppText {
                    Layout.fillWidth: true
                    text: row.name
                    variant: AppTextVariant.BodyLarge
                    maxLines: 1
                    overflow: Text.ElideRight
                    wrapMode: Text.NoWrap
                }

                IconImage {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    source: "qrc:/assets/icons/chat_info/remove_circle.svg"
                    color: AppTheme.error
                }
            }
        }
    }
}
