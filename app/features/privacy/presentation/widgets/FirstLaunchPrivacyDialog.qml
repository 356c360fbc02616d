import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Privacy
import Varmesh.Theme
import Varmesh.Widgets

// The first-launch consent screen: a card centred in the window with the title, the
// explanation, links to the two agreements and the Disagree and Agree buttons. Nothing leaves
// it but agreeing or exiting.
Rectangle {
    id: screen

    color: AppTheme.pageBackground

    FirstLaunchPrivacyState {
        id: consent

        onAgreeFailed: message => AppToast.error(screen, message)
    }

    function openSheet(url, title) {
        const sheet = sheetComponent.createObject(screen, { url: url, title: title })
        sheet.open()
    }

    function openNotice() {
        const notice = noticeComponent.createObject(screen)
        notice.open()
    }

    Component {
        id: sheetComponent
        AgreementSheet {}
    }

    Component {
        id: noticeComponent
        PrivacyNoticeDialog {
            onExitRequested: consent.exitApp()
        }
    }

    SoftShadow {
        anchors.fill: card
        radius: card.radius
        blur: 24
        offsetY: 8
        color: Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.12)
    }

    Rectangle {
        id: card
        objectName: "consentCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: content.implicitHeight + 48
        radius: 16
        color: AppTheme.surface

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            AppText {
                objectName: "consentTitle"
                Layout.fillWidth: true
                text: AppTexts.texts.text("privacyConsentTitle")
                variant: AppTextVariant.TitleLarge
                textStyle: ({ weight: Font.DemiBold })
            }

            AppText {
                objectName: "consentExplanation"
                Layout.fillWidth: true
                text: AppTexts.texts.text("privacyConsentExplanation")
                variant: AppTextVariant.Body
            }

            Flow {
                Layout.fillWidth: true
                spacing: 0

                AppText {
                    objectName: "privacyPolicyLink"
                    text: AppTexts.texts.text("privacyConsentPrivacyPolicy")
                    variant: AppTextVariant.Body
                    textColor: AppTheme.brand
                    textStyle: ({ underline: true })
                    wrapMode: Text.NoWrap

                    TapHandler {
                        onTapped: screen.openSheet(consent.privacyPolicyUrl(), parent.text)
                    }
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }

                AppText {
                    text: "  "
                    variant: AppTextVariant.Body
                    wrapMode: Text.NoWrap
                }

                AppText {
                    objectName: "termsOfServiceLink"
                    text: AppTexts.texts.text("privacyConsentTermsOfService")
                    variant: AppTextVariant.Body
                    textColor: AppTheme.brand
                    textStyle: ({ underline: true })
                    wrapMode: Text.NoWrap

                    TapHandler {
                        onTapped: screen.openSheet(consent.termsOfServiceUrl(), parent.text)
                    }
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8

                AppButton {
                    objectName: "disagreeButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    variant: AppButtonVariant.Secondary
                    expand: true
                    label: AppTexts.texts.text("privacyConsentDisagree")
                    pressAction: () => screen.openNotice()
                }

                AppButton {
                    objectName: "agreeButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    variant: AppButtonVariant.Primary
                    expand: true
                    label: AppTexts.texts.text("privacyConsentAgree")
                    pressAction: () => consent.agree()
                }
            }
        }
    }
}
