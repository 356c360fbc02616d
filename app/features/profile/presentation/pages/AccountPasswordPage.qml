import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile

// "Account & password": one entry, the password change.
ProfileSubPage {
    id: page

    titleText: AppTexts.texts.text("securityAccountPassword")

    AccountSecurityPageState {
        id: pageState

        embedded: page.embedded
    }

    ProfileSettingsSection {
        Layout.fillWidth: true

        ProfileSettingsTile {
            objectName: "changePasswordTile"
            icon: "lock"
            title: AppTexts.texts.text("securityChangePassword")
            tapAction: () => pageState.open("account-password/change")
        }
    }
}
