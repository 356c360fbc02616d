import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Theme
import Varmesh.Widgets

// Who is signed in: the small "Edit" button at the top right, then the avatar, the name, the
// ID line with its copy icon and the account label.
ColumnLayout {
    id: header

    property string displayName: ""
    property string idLine: ""
    property string accountLabel: ""
    property string avatarUrl: ""

    signal editRequested()
    signal copyRequested()

    spacing: 4

    AppButton {
        objectName: "editButton"
        Layout.alignment: Qt.AlignRight
        variant: AppButtonVariant.Secondary
        label: AppTexts.texts.text("profileEdit")
        pressAction: () => header.editRequested()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        AppAvatar {
            objectName: "profileAvatar"
            size: 48
            radius: 12
            imageUrl: header.avatarUrl
            displayName: header.displayName
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            AppText {
                objectName: "profileName"
                Layout.fillWidth: true
                text: header.displayName
                variant: AppTextVariant.Subtitle
                textStyle: ({ weight: Font.DemiBold })
                elide: Text.ElideRight
            }

            RowLayout {
                spacing: 4

                AppText {
                    objectName: "profileIdLine"
                    text: header.idLine
                    variant: AppTextVariant.Caption
                    textColor: AppTheme.secondaryText

                    TapHandler {
                        onTapped: header.copyRequested()
                    }
                }

                ProfileIcon {
                    iconName: "copy"
                    size: 14

                    TapHandler {
                        onTapped: header.copyRequested()
                    }
                }
            }

            AppText {
                objectName: "profileAccountLabel"
                text: header.accountLabel
                variant: AppTextVariant.Hint
            }
        }
    }
}
