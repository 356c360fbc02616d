import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks before a contact card goes to the chat: the contact's avatar and name on a light card
// captioned "Contact Card". Answers true only through "Send", false through "Cancel"; closing it
// otherwise answers nothing.
AppDialog {
    id: dialog

    // The Contact to send.
    property var contact: null

    titleText: AppTexts.texts.text("composerContactCardConfirm")

    Rectangle {
        objectName: "contactCardPreview"
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 24
        radius: 12
        color: AppTheme.secondaryContainer

        ColumnLayout {
            id: card
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                ContactAvatar {
                    contact: dialog.contact
                    size: 40
                    radius: 20
                    fontSize: 14
                }

                AppText {
                    objectName: "contactCardName"
                    Layout.fillWidth: true
                    text: dialog.contact ? dialog.contact.displayName : ""
                    variant: AppTextVariant.Body
                    textStyle: ({ weight: Font.DemiBold })
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.border
            }

            AppText {
                text: AppTexts.texts.text("composerContactCard")
                variant: AppTextVariant.Caption
                textColor: AppTheme.tertiaryText
            }
        }
    }

    actions: [
        AppButton {
            objectName: "contactCardCancelButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("composerCancel")
            pressAction: () => dialog.closeWith(false)
        },
        AppButton {
            objectName: "contactCardSendButton"
            variant: AppButtonVariant.Text
            child: Component {
                AppText {
                    text: AppTexts.texts.text("composerSend")
                    textColor: AppTheme.brand
                }
            }
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
