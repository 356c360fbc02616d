import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The details of one chat. One-to-one: the partner (their profile) with "Add" (a new work group
// with them), history search, mute, pin, block and report. Work group: the member grid, the
// group name (tap to rename), history search, mute and pin.
Page {
    id: page
    objectName: "chatInfoPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: pageState

    ChatInfoPageState {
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
        titleText: pageState.hasTarget ? pageState.title : ""
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: pageState.hasTarget
        contentHeight: column.implicitHeight + 24
        clip: true

        WheelStepScroller {
            flickable: scroller
        }

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 12

            // The header: the partner with "Add", or the member grid.
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 12
                implicitHeight: headerContent.implicitHeight + 24
                color: AppTheme.surface

                Item {
                    id: headerContent
                    anchors.fill: parent
                    anchors.margins: 12
                    implicitHeight: pageState.isGroup ? groupHeader.implicitHeight
                                                      : peerHeader.implicitHeight

                    Row {
                        id: peerHeader
                        visible: !pageState.isGroup
                        spacing: 8
                        leftPadding: 4

                        ItemDelegate {
                            objectName: "partnerCell"
                            width: 72
                            height: 76
                            padding: 0
                            onClicked: pageState.openPartner()
                            background: null

                            contentItem: Column {
                                spacing: 4

                                AppAvatar {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    imageUrl: pageState.partnerAvatarUrl
                                    displayName: pageState.partnerName
                                    size: 48
                                    radius: 10
                                }

                                AppText {
                                    objectName: "partnerName"
                                    width: parent.width
                                    text: pageState.partnerName
                                    variant: AppTextVariant.Caption
                                    horizontalAlignment: Text.AlignHCenter
                                    maxLines: 1
                                    overflow: Text.ElideRight
                                    wrapMode: Text.NoWrap
                                }
                            }
                        }

                        ItemDelegate {
                            objectName: "addCell"
                            width: 72
                            height: 76
                            padding: 0
                            onClicked: pageState.openCreateGroup()
                            background: null

                            contentItem: Column {
                                spacing: 4

                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 48
                                    height: 48
                                    radius: 10
                                    color: "transparent"
                                    border.color: AppTheme.border

                                    IconImage {
                                        anchors.centerIn: parent
                                        width: 24
                                        height: 24
                                        source: "qrc:/assets/icons/chat_info/add.svg"
                                        color: AppTheme.secondaryText
                                    }
                                }

                                AppText {
                                    objectName: "addCellLabel"
                                    width: parent.width
                                    text: AppTexts.texts.text("chatInfoAdd")
                                    variant: AppTextVariant.Caption
                                    horizontalAlignment: Text.AlignHCenter
                                    maxLines: 1
                                    overflow: Text.ElideRight
                                    wrapMode: Text.NoWrap
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        id: groupHeader
                        visible: pageState.isGroup
                        width: parent.width
                        spacing: 4

                        AppSpinner {
                            Layout.alignment: Qt.AlignHCenter
                            visible: pageState.membersBody === ChatInfoPageState.Loading
                        }

                        AppText {
                            objectName: "membersError"
                            Layout.fillWidth: true
                            visible: pageState.membersBody === ChatInfoPageState.Error
                            text: pageState.membersErrorText
                            horizontalAlignment: Text.AlignHCenter
                        }

                        GroupMemberGrid {
                            Layout.fillWidth: true
                            Layout.preferredHeight: implicitHeight
                            visible: pageState.membersBody === ChatInfoPageState.Grid
                            model: pageState.cells
                            addLabel: AppTexts.texts.text("chatInfoAdd")
                            removeLabel: AppTexts.texts.text("groupMembersRemove")
                            onActivated: index => pageState.activateCell(index)
                        }

                        AppButton {
                            objectName: "viewAllButton"
                            Layout.alignment: Qt.AlignHCenter
                            visible: pageState.membersBody === ChatInfoPageState.Grid
                                     && pageState.showViewAll
                            variant: AppButtonVariant.Text
                            label: AppTexts.texts.text("groupMembersViewAll")
                            pressAction: () => pageState.openAllMembers()
                        }
                    }
                }
            }

            InfoNavigationTile {
                objectName: "groupNameRow"
                Layout.fillWidth: true
                visible: pageState.isGroup
                title: AppTexts.texts.text("chatInfoGroupName")
                value: pageState.groupName
                enabled: !pageState.nameSaving
                onClicked: pageState.editGroupName(page)
            }

            InfoNavigationTile {
                objectName: "searchRow"
                Layout.fillWidth: true
                title: AppTexts.texts.text("chatInfoSearchHistory")
                onClicked: pageState.openSearch()
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                InfoSettingsTile {
                    objectName: "muteTile"
                    Layout.fillWidth: true
                    title: AppTexts.texts.text("chatInfoMute")
                    switchOn: pageState.muted
                    busy: pageState.muteBusy
                    divider: true
                    onSwitchRequested: value => pageState.setMuted(value)
                }

                InfoSettingsTile {
                    objectName: "pinTile"
                    Layout.fillWidth: true
                    title: AppTexts.texts.text("chatInfoPin")
                    switchOn: pageState.pinned
                    busy: pageState.pinBusy
                    divider: !pageState.isGroup
                    onSwitchRequested: value => pageState.setPinned(value)
                }

                InfoSettingsTile {
                    objectName: "blockTile"
                    Layout.fillWidth: true
                    visible: !pageState.isGroup
                    title: AppTexts.texts.text("chatInfoBlock")
                    switchOn: pageState.blocked
                    busy: pageState.blockBusy
                    showsSwitch: pageState.blockStatus === ChatInfoPageState.Known
                    divider: true
                    onSwitchRequested: value => pageState.setBlocked(value)

                    // Until the blacklist was read nothing is shown as "not blocked".
                    AppSpinner {
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pageState.blockStatus === ChatInfoPageState.Loading
                    }

                    AppButton {
                        objectName: "blockRetry"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pageState.blockStatus === ChatInfoPageState.Failed
                        variant: AppButtonVariant.Text
                        label: AppTexts.texts.text("addMemberRetry")
                        pressAction: () => pageState.reloadBlockStatus()
                    }
                }

                InfoNavigationTile {
                    objectName: "reportRow"
                    Layout.fillWidth: true
                    visible: !pageState.isGroup
                    title: AppTexts.texts.text("chatInfoReport")
                    onClicked: pageState.openReport()
                }
            }
        }
    }
}
