import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Router
import Varmesh.Sheets
import Varmesh.Theme
import Varmesh.Widgets

// The global translation defaults and the interface language. While a change is being sent the
// translation controls are disabled, so one change runs at a time.
Page {
    id: page

    property bool embedded: false
    readonly property alias pageState: pageState

    LanguageSettingsPageState {
        id: pageState

        onToastError: message => AppToast.error(page, message)
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.white

        AppButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: !page.embedded && AppRouter.canPop()
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => AppRouter.pop()
        }

        AppText {
            objectName: "title"
            anchors.centerIn: parent
            text: AppTexts.texts.text("languageSettingsTitle")
            variant: AppTextVariant.AppBar
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: frame.implicitHeight + 2 * 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        WheelStepScroller {
            flickable: scroller
        }

        DesktopContentFrame {
            id: frame

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 16
            implicitHeight: sections.implicitHeight

            ColumnLayout {
                id: sections

                spacing: 12

                ProfileSettingsSection {
                    Layout.fillWidth: true
                    title: AppTexts.texts.text("languageSettingsTranslationSection")

                    ProfileSettingsTile {
                        icon: "translate"
                        title: AppTexts.texts.text("languageSettingsAutoTranslate")
                        divider: true
                        trailing: Component {
                            AppSwitch {
                                objectName: "autoTranslateSwitch"
                                checked: pageState.autoTranslate
                                enabled: !pageState.saving
                                onToggled: pageState.setAutoTranslate(checked)
                            }
                        }
                    }

                    ProfileSettingsTile {
                        objectName: "targetLanguageTile"
                        icon: "mic_outline"
                        title: AppTexts.texts.text("languageSettingsTargetLanguage")
                        divider: true
                        enabled: !pageState.saving
                        tapAction: () => ChoiceSheet.show(
                                       page, value => pageState.setTargetLanguage(value),
                                       pageState.targetLanguageOptions,
                                       pageState.targetLanguageCode,
                                       AppTexts.texts.text("languageSettingsTargetLanguage"))
                        trailing: Component {
                            ProfileSettingsValue {
                                objectName: "targetLanguageValue"
                                value: pageState.targetLanguageLabel
                            }
                        }
                    }

                    ProfileSettingsTile {
                        icon: "article_outline"
                        title: AppTexts.texts.text("languageSettingsShowOriginal")
                        trailing: Component {
                            AppSwitch {
                                objectName: "showOriginalSwitch"
                                checked: pageState.showOriginalComparison
                                enabled: !pageState.saving
                                onToggled: pageState.setShowOriginalComparison(checked)
                            }
                        }
                    }
                }

                ProfileSettingsSection {
                    Layout.fillWidth: true
                    title: AppTexts.texts.text("languageSettingsLanguageSection")

                    ProfileSettingsTile {
                        objectName: "interfaceLanguageTile"
                        icon: "language_outline"
                        title: AppTexts.texts.text("languageSettingsInterfaceLanguage")
                        tapAction: () => ChoiceSheet.show(
                                       page, value => pageState.setInterfaceLanguage(value),
                                       pageState.interfaceLanguageOptions,
                                       pageState.interfaceLanguageCode,
                                       AppTexts.texts.text("languageSettingsInterfaceLanguage"))
                        trailing: Component {
                            ProfileSettingsValue {
                                value: pageState.interfaceLanguageLabel
                            }
                        }
                    }
                }
            }
        }
    }
}
