import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Widgets

// The "Account & Security" list: account and password, agreements, blocked users; log out and
// account deletion.
ProfileSubPage {
    id: page

    readonly property alias pageState: pageState

    titleText: AppTexts.texts.text("securityTitle")

    AccountSecurityPageState {
        id: pageState

        embedded: page.embedded
    }

    ProfileSettingsSection {
        Layout.fillWidth: true

        ProfileSettingsTile {
            objectName: "accountPasswordTile"
            icon: "key"
            title: AppTexts.texts.text("securityAccountPassword")
            divider: true
            tapAction: () => pageState.open("account-password")
        }

        ProfileSettingsTile {
            objectName: "agreementsTile"
            icon: "document"
            title: AppTexts.texts.text("securityAgreements")
            divider: true
            tapAction: () => pageState.open("agreements-privacy")
        }

        ProfileSettingsTile {
            objectName: "blockedTile"
            icon: "block"
            title: AppTexts.texts.text("securityBlocked")
            tapAction: () => pageState.open("blacklist")
        }
    }

    ProfileSettingsSection {
        Layout.fillWidth: true

        ProfileSettingsTile {
            objectName: "logOutTile"
            icon: "logout"
            title: AppTexts.texts.text("securityLogOut")
            divider: true
            tapAction: () => pageState.signOut()
        }

        ProfileSettingsTile {
            objectName: "deleteTile"
            icon: "delete"
            title: AppTexts.texts.text("securityDelete")
            destructive: true
            tapAction: () => deleteDialog.open()
        }
    }

    DeleteAccountDialog {
        id: deleteDialog

        parent: Overlay.overlay
        onConfirmed: AppToast.info(page, AppTexts.texts.text("securityComingSoon"))
    }
}
