import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Invites people into a work group: pick friends from the list or find a user by phone, collect
// them as chips, and "Done" invites them all and closes the page.
Page {
    id: page
    objectName: "addGroupMemberPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: pageState

    AddGroupMemberPageState {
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
        titleText: AppTexts.texts.text("addMemberTitle")

        AppSpinner {
            visible: pageState.submitting
            Layout.rightMargin: 12
        }

        AppButton {
            objectName: "doneButton"
            visible: !pageState.submitting
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("addMemberDone")
            pressAction: pageState.hasPicks ? () => pageState.submit() : null
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: pageState.hasTarget
        spacing: 0

        AppText {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.topMargin: 12
            text: AppTexts.texts.text("addMemberInvite")
            variant: AppTextVariant.Label
            textColor: AppTheme.secondaryText
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8

            TextField {
                id: searchField
                objectName: "memberSearchField"
                Layout.fillWidth: true
                placeholderText: AppTexts.texts.text("addMemberSearchHint")
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                onTextEdited: pageState.searchTextEdited(text)
                onAccepted: pageState.search(text)
            }

            AppButton {
                objectName: "memberSearchButton"
                variant: AppButtonVariant.Inline
                label: AppTexts.texts.text("addMemberSearch")
                pressAction: () => pageState.search(searchField.text)
            }
        }

        // The search result area.
        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: pageState.searchBody === AddGroupMemberPageState.Idle ? 0
                                                                                          : 84
            clip: true

            UserSearchLoadingView {
                anchors.fill: parent
                visible: pageState.searchBody === AddGroupMemberPageState.Loading
            }

            UserSearchEmptyResult {
                anchors.fill: parent
                visible: pageState.searchBody === AddGroupMemberPageState.NotFound
            }

            AppText {
                anchors.centerIn: parent
                visible: pageState.searchBody === AddGroupMemberPageState.Error
                text: pageState.searchErrorText
                horizontalAlignment: Text.AlignHCenter
            }

            ItemDelegate {
                id: resultCard
                objectName: "searchResultCard"
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                visible: pageState.searchBody === AddGroupMemberPageState.Found
                hoverEnabled: pageState.resultSelectable
                onClicked: if (pageState.resultSelectable) pageState.toggleSearchResult()
                padding: 12

                readonly property var user: pageState.searchResult

                background: Rectangle {
                    radius: 12
                    color: AppTheme.surface
                    border.color: AppTheme.border
                }

                contentItem: RowLayout {
                    spacing: 12

                    UserSearchAvatar {
                        avatarUrl: resultCard.user ? resultCard.user.avatarUrl : ""
                        initials: resultCard.user ? resultCard.user.initials : ""
                        groundColor: pageState.resultAvatarColor
                        size: 44
                        radius: 12
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        AppText {
                            Layout.fillWidth: true
                            text: resultCard.user ? resultCard.user.displayName : ""
                            variant: AppTextVariant.BodyLarge
                            maxLines: 1
                            overflow: Text.ElideRight
                            wrapMode: Text.NoWrap
                        }

                        AppText {
                            Layout.fillWidth: true
                            text: resultCard.user ? resultCard.user.phone : ""
                            variant: AppTextVariant.Caption
                            maxLines: 1
                            overflow: Text.ElideRight
                            wrapMode: Text.NoWrap
                        }
                    }

                    SelectionMark {
                        objectName: "resultMark"
                        visible: pageState.resultSelectable
                        picked: pageState.resultPicked
                    }
                }
            }
        }

        SelectedContactStrip {
            Layout.fillWidth: true
            Layout.topMargin: 8
            model: pageState.chips
            onRemoveAt: index => pageState.removeChip(index)
        }

        Item {
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 1

            ListDivider {}
        }

        ContactPickList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: pageState.contacts
            mode: ["loading", "error", "empty", "list"][pageState.contactsBody]
            errorText: pageState.contactsErrorText
            retryLabel: AppTexts.texts.text("addMemberRetry")
            emptyText: AppTexts.texts.text("addMemberNobody")
            onRetry: pageState.retryContacts()
            onToggled: index => pageState.toggleContact(index)
        }
    }
}
