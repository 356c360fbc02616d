import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Theme
import Varmesh.Widgets

// The profile branch's page: who is signed in, the account entries, the update check and, on
// test builds, the developer switcher of the backend environment.
Page {
    id: page
    objectName: "profilePage"

    readonly property alias pageState: pageState

    ProfilePageState {
        id: pageState

        onToastError: message => AppToast.error(page, message)
        onToastSuccess: message => AppToast.success(page, message)
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    Flickable {
        id: scroller

        WheelStepScroller {
            flickable: scroller
        }

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 16 + 62 + 12
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(scroller.width - 2 * 16, 560)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12

            ProfileHeader {
                Layout.fillWidth: true
                displayName: pageState.displayName
                idLine: pageState.idLine
                accountLabel: pageState.accountLabel
                avatarUrl: pageState.avatarUrl
                onEditRequested: pageState.openEdit()
                onCopyRequested: pageState.copyUserId()
            }

            ProfileSettingsSection {
                Layout.fillWidth: true

                ProfileSettingsTile {
                    objectName: "favoritesTile"
                    icon: "star_outline"
                    title: AppTexts.texts.text("profileFavorites")
                    divider: true
                    tapAction: () => pageState.openFavorites()
                }

                ProfileSettingsTile {
                    objectName: "languageTile"
                    icon: "translate"
                    title: AppTexts.texts.text("profileLanguageSettings")
                    divider: true
                    tapAction: () => pageState.openLanguageSettings()
                }

                ProfileSettingsTile {
                    objectName: "securityTile"
                    icon: "shield_outline"
                    title: AppTexts.texts.text("profileAccountSecurity")
                    divider: true
                    tapAction: () => pageState.openAccountSecurity()
                }

                CheckUpdateTile {
                    objectName: "updateTile"
                }
            }

            ProfileEnvironmentSwitcher {
                Layout.fillWidth: true
                pageState: pageState
            }

            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.bottomMargin: 12
                text: AppTexts.texts.text("profileFooter")
                variant: AppTextVariant.Caption
                textColor: AppTheme.tertiaryText
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
