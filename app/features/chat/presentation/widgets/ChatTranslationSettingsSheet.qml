import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Sheets
import Varmesh.Theme
import Varmesh.Widgets

// The chat's translation settings as a bottom sheet over the window: automatic translation, the
// target language, showing the original text and whether translations start expanded. It edits
// the copy in `settings` (ChatTranslationSettingsState) and applies it only with "Done"; the
// close button, a drag down, Escape or a tap outside close it without applying anything.
Popup {
    id: sheet

    required property ChatTranslationSettingsState settings

    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: Math.min(panel.implicitHeight, parent ? parent.height * 0.7 : panel.implicitHeight)
    y: parent ? parent.height - height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.4)
    }

    background: Item {}

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent.height; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent.height; duration: 160; easing.type: Easing.InCubic }
    }

    onClosed: sheet.settings.dismiss()

    Connections {
        target: sheet.settings
        function onSheetCloseRequested() {
            sheet.close()
        }
    }

    function pickerOptions(options) {
        return options.map(option => ({ value: option.value, label: AppTexts.texts.text(option.key) }))
    }

    contentItem: Rectangle {
        id: panel

        implicitHeight: body.implicitHeight + 20
        radius: 16
        color: AppTheme.white

        // Square bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        // The sheet keeps every press that none of its controls takes: nothing of the chat
        // under it is tapped through it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        DragHandler {
            target: null
            xAxis.enabled: false
            onActiveChanged: {
                if (!active && translation.y > 60)
                    sheet.close()
            }
        }

        Flickable {
            anchors.fill: parent
            contentHeight: body.implicitHeight + 20
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            ColumnLayout {
                id: body

                x: 20
                width: panel.width - 40
                spacing: 0

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    implicitWidth: 36
                    implicitHeight: 4
                    radius: 2
                    color: AppTheme.border
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8

                    Text {
                        objectName: "translationSettingsTitle"
                        Layout.fillWidth: true
                        text: AppTexts.texts.text("chatDisplaySettingsTitle")
                        color: AppTheme.ink
                        font.pixelSize: 17
                        font.bold: true
                        elide: Text.ElideRight
                    }

                    AppToolButton {
                        objectName: "translationSettingsClose"
                        icon.source: "qrc:/assets/icons/chat/close.svg"
                        icon.width: 18
                        icon.height: 18
                        icon.color: AppTheme.secondaryText
                        Accessible.name: AppTexts.texts.text("chatDisplayClose")
                        onClicked: sheet.close()
                    }
                }

                ChatSettingsSwitchRow {
                    objectName: "autoTranslateRow"
                    Layout.fillWidth: true
                    iconSource: "qrc:/assets/icons/chat/translate.svg"
                    label: AppTexts.texts.text("chatDisplayAutoTranslate")
                    checked: sheet.settings.autoTranslate
                    onToggled: value => sheet.settings.autoTranslate = value
                }

                ChatSettingsSelector {
                    objectName: "targetLanguageField"
                    Layout.fillWidth: true
                    caption: AppTexts.texts.text("chatDisplayTargetLanguage")
                    value: AppTexts.texts.text(sheet.settings.targetLanguageKey)
                    onTapped: ChoiceSheet.show(
                                  sheet.contentItem, code => sheet.settings.chooseLanguage(code),
                                  sheet.pickerOptions(sheet.settings.languageOptions),
                                  sheet.settings.targetLanguageCode,
                                  AppTexts.texts.text("chatDisplayTargetLanguage"))
                }

                ChatSettingsSwitchRow {
                    objectName: "showOriginalRow"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    iconSource: "qrc:/assets/icons/chat/article.svg"
                    label: AppTexts.texts.text("chatDisplayShowOriginal")
                    checked: sheet.settings.showOriginal
                    onToggled: value => sheet.settings.showOriginal = value
                }

                ChatSettingsSelector {
                    objectName: "comparisonModeField"
                    Layout.fillWidth: true
                    caption: AppTexts.texts.text("chatDisplayComparisonMode")
                    value: AppTexts.texts.text(sheet.settings.comparisonModeKey)
                    onTapped: ChoiceSheet.show(
                                  sheet.contentItem, mode => sheet.settings.chooseMode(mode),
                                  sheet.pickerOptions(sheet.settings.modeOptions),
                                  sheet.settings.comparisonMode,
                                  AppTexts.texts.text("chatDisplayComparisonMode"))
                }

                AppButton {
                    objectName: "translationSettingsDone"
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    expand: true
                    label: AppTexts.texts.text("chatDisplayDone")
                    pressAction: () => sheet.settings.submit()
                }
            }
        }
    }
}
