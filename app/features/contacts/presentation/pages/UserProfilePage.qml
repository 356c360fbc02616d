import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.Contacts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// One user's profile: the avatar, the name with the nickname and group nickname lines and the
// ID (tap the copy icon to copy it), then "Send message" for a friend or "Add friend" for
// anyone else. The menu of the app bar sets a friend's remark, deletes a friend, and blocks or
// unblocks the user. The signed-in user's own profile offers only the ID copy.
Page {
    id: page
    objectName: "userProfilePage"

    property var args
    property bool embedded: false
    readonly property alias pageState: pageState

    UserProfilePageState {
        id: pageState
        args: page.args
        embedded: page.embedded
        onToastSuccess: text => AppToast.success(page, text)
        onToastError: text => AppToast.error(page, text)
        onToastInfo: text => AppToast.info(page, text)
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
        showsBack: pageState.showsBack
        backAction: () => pageState.back()

        AppButton {
            id: moreButton
            objectName: "moreButton"
            visible: !pageState.isSelf
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/contacts/more_vert.svg"
            pressAction: () => moreMenu.popup(moreButton, 0, moreButton.height)
        }
    }

    AppMenu {
        id: moreMenu
        objectName: "profileMenu"
        // As wide as its longest entry (long Russian labels), and never narrower than 220.
        width: Math.max(220, remarkEntry.implicitWidth, deleteEntry.implicitWidth,
                        blockEntry.implicitWidth)

        ProfileMenuEntry {
            id: remarkEntry
            objectName: "setRemarkEntry"
            text: AppTexts.texts.text("userProfileSetRemark")
            iconSource: "qrc:/assets/icons/contacts/edit.svg"
            visible: pageState.isFriend
            height: visible ? implicitHeight : 0
            onTriggered: pageState.editRemark(page)
        }

        ProfileMenuEntry {
            id: deleteEntry
            objectName: "deleteFriendEntry"
            text: AppTexts.texts.text("userProfileDeleteFriend")
            iconSource: "qrc:/assets/icons/contacts/person_remove.svg"
            destructive: true
            visible: pageState.isFriend
            height: visible ? implicitHeight : 0
            onTriggered: pageState.deleteFriend(page)
        }

        ProfileMenuEntry {
            id: blockEntry
            objectName: "blockEntry"
            text: pageState.isBlocked ? AppTexts.texts.text("userProfileUnblock")
                                      : AppTexts.texts.text("userProfileBlock")
            iconSource: "qrc:/assets/icons/profile/block.svg"
            destructive: !pageState.isBlocked
            enabled: !pageState.changingBlock
            onTriggered: pageState.toggleBlock(page)
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 40
            color: AppTheme.surface

            RowLayout {
                id: headerRow
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16

                Item {
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64
                    Layout.alignment: Qt.AlignTop

                    RoundedImage {
                        id: avatarImage
                        objectName: "profileAvatarImage"
                        anchors.fill: parent
                        radius: 12
                        source: pageState.avatarUrl
                        color: AppTheme.border
                    }

                    AppText {
                        objectName: "profileAvatarInitial"
                        anchors.centerIn: parent
                        visible: avatarImage.status !== RoundedImage.Ready
                        text: pageState.avatarInitial
                        textStyle: ({ pixelSize: 24, weight: Font.Bold,
                                      color: AppTheme.secondaryText })
                        wrapMode: Text.NoWrap
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    AppText {
                        objectName: "profileName"
                        Layout.fillWidth: true
                        text: pageState.displayName
                        variant: AppTextVariant.TitleLarge
                        maxLines: 1
                        overflow: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }

                    AppText {
                        objectName: "profileNickname"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: pageState.nicknameLine
                        variant: AppTextVariant.Body
                        textColor: AppTheme.secondaryText
                        maxLines: 1
                        overflow: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }

                    AppText {
                        objectName: "profileGroupNickname"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: pageState.groupNicknameLine
                        variant: AppTextVariant.Body
                        textColor: AppTheme.secondaryText
                        maxLines: 1
                        overflow: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }

                    RowLayout {
                        id: idRow
                        Layout.fillWidth: true
                        spacing: 4

                        AppText {
                            objectName: "profileId"
                            Layout.maximumWidth: idRow.width - copyButton.width - idRow.spacing
                            text: pageState.idLine
                            variant: AppTextVariant.Body
                            textColor: AppTheme.secondaryText
                            maxLines: 1
                            overflow: Text.ElideRight
                            wrapMode: Text.NoWrap
                        }

                        AppButton {
                            id: copyButton
                            objectName: "copyIdButton"
                            variant: AppButtonVariant.Icon
                            icon.source: "qrc:/assets/icons/profile/copy.svg"
                            icon.width: 16
                            icon.height: 16
                            pressAction: () => pageState.copyUserId()
                        }
                    }
                }
            }
        }

        // The one action, full width between hairlines.
        ItemDelegate {
            id: actionCell
            objectName: "profileActionCell"
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: 52
            visible: !pageState.isSelf
            enabled: !pageState.addingFriend
            onClicked: pageState.isFriend ? pageState.openChat() : pageState.addFriend(page)

            background: Rectangle {
                color: actionCell.hovered ? AppTheme.secondaryContainer : AppTheme.surface

                ListDivider {
                    anchors.top: parent.top
                }

                ListDivider {
                    anchors.bottom: parent.bottom
                }
            }

            contentItem: Item {
                AppSpinner {
                    objectName: "addingFriendSpinner"
                    anchors.centerIn: parent
                    visible: !pageState.isFriend && pageState.addingFriend
                    size: 20
                    strokeWidth: 2
                }

                RowLayout {
                    anchors.centerIn: parent
                    visible: pageState.isFriend || !pageState.addingFriend
                    spacing: 8

                    IconImage {
                        visible: pageState.isFriend
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        sourceSize: Qt.size(20, 20)
                        source: "qrc:/assets/icons/common/chat_bubble.svg"
                        color: AppTheme.brand
                    }

                    AppText {
                        objectName: "profileActionLabel"
                        text: pageState.isFriend ? AppTexts.texts.text("userProfileSendMessage")
                                                 : AppTexts.texts.text("userProfileAddFriend")
                        variant: AppTextVariant.BodyLarge
                        textColor: AppTheme.brand
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
    }
}
