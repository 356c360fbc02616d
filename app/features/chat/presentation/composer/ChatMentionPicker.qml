import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatComposer
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The member to mention after "@" in a work group: a search field, the members of the group
// (never the signed-in user) with their ids, a progress bar while they load and a retry button
// with the error when loading failed. Answers the chosen member's user id; closing it otherwise
// answers nothing.
AppDialog {
    id: dialog

    property string groupId: ""
    property string selfUserId: ""
    readonly property alias pickerState: picker

    titleText: AppTexts.texts.text("composerMentionTitle")
    maxBodyWidth: 360
    maxBodyHeight: 420

    ChatMentionPickerState {
        id: picker
        groupId: dialog.groupId
        selfUserId: dialog.selfUserId
    }

    onOpened: {
        search.forceActiveFocus()
        Qt.callLater(picker.loadAll)
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 420
        spacing: 8

        TextField {
            id: search
            objectName: "mentionSearchField"
            Layout.fillWidth: true
            placeholderText: AppTexts.texts.text("composerSearchMembers")
            onTextChanged: picker.query = text
        }

        ProgressBar {
            Layout.fillWidth: true
            visible: picker.loading
            indeterminate: true
        }

        AppButton {
            objectName: "mentionRetry"
            visible: picker.errorText.length > 0
            variant: AppButtonVariant.Text
            label: picker.errorText
            pressAction: () => picker.loadAll()
        }

        ListView {
            id: list
            objectName: "mentionMemberList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: picker.members
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            WheelStepScroller {
                flickable: list
            }

            delegate: AppItemDelegate {
                objectName: "mentionMemberRow"
                required property int index
                required property string userId
                required property string displayName

                width: ListView.view.width
                contentItem: Column {
                    spacing: 2

                    AppText {
                        width: parent.width
                        text: displayName
                        variant: AppTextVariant.Body
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: userId
                        variant: AppTextVariant.Caption
                        textColor: AppTheme.tertiaryText
                        elide: Text.ElideRight
                    }
                }
                onClicked: dialog.closeWith(userId)
            }
        }
    }
}
