import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Legal
import Varmesh.Profile

// "Agreements & privacy": the terms of service and the privacy policy, each as a page over the
// whole window.
ProfileSubPage {
    titleText: AppTexts.texts.text("securityAgreements")

    ProfileSettingsSection {
        Layout.fillWidth: true

        ProfileSettingsTile {
            objectName: "termsTile"
            icon: "article"
            title: AppTexts.texts.text("securityTerms")
            divider: true
            tapAction: () => AgreementNavigation.openTermsOfService()
        }

        ProfileSettingsTile {
            objectName: "privacyTile"
            icon: "privacy"
            title: AppTexts.texts.text("securityPrivacy")
            tapAction: () => AgreementNavigation.openPrivacyPolicy()
        }
    }
}
