import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// A new work group from picked contacts with an optional name (left empty, the picked names
// make one). "Create" makes the group, sends its first message and opens its chat in place of
// this page.
Page {
    id: page
    objectName: "createWorkGroupPage"

    property var initialContacts
    property bool embedded: false
    readonly property alias pageState: pageState

    CreateWorkGroupPageState {
        id: pageState
        initialContacts: page.initialContacts
        embedded: page.embedded
        name: nameField.text
        onToastError: text => AppToast.error(page, text)
    }

    GroupNameField {
        id: rules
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
        titleText: AppTexts.texts.text("createGroupTitle")

        AppSpinner {
            visible: pageState.submitting
            Layout.rightMargin: 12
        }

        AppButton {
            objectName: "createButton"
            visible: !pageState.submitting
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("createGroupCreate")
            pressAction: pageState.hasPicks ? () => pageState.submit() : null
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppText {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.topMargin: 12
            text: AppTexts.texts.text("chatInfoGroupName")
            variant: AppTextVariant.Label
            textColor: AppTheme.secondaryText
        }

        // The same length rule as renaming and the IM service.
        TextField {
            id: nameField
            objectName: "groupNameInput"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: AppTexts.texts.text("createGroupNameHint")
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            onTextEdited: {
                const kept = rules.limited(text)
                if (kept !== text) {
                    text = kept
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
