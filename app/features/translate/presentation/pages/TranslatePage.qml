import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Sheets
import Varmesh.Theme
import Varmesh.Translate
import Varmesh.Widgets

// The translate tool: the target-language row, the input with its counter, the Translate button
// (with Cancel while a translation runs) and the result card: the translation, or the backend's
// question with the readings to choose from below it.
Page {
    id: page
    objectName: "translatePage"

    // The bottom space the shell keeps free under scrolling pages.
    readonly property int reservedBottom: 74

    TranslatePageState {
        id: pageState
        onInfoToast: message => AppToast.info(page, message)
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.pageBackground

        AppText {
            objectName: "pageTitle"
            anchors.centerIn: parent
            text: AppTexts.texts.text("translateTitle")
            variant: AppTextVariant.AppBar
        }
    }

    component Card: Rectangle {
        default property alias content: cardColumn.data

        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 32
        radius: 12
        color: AppTheme.surface

        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32 + page.reservedBottom
        clip: true

        WheelStepScroller {
            flickable: scroller
        }

        TapHandler {
            onTapped: scroller.forceActiveFocus()
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            Card {
                ItemDelegate {
                    objectName: "languageRow"
                    Layout.fillWidth: true
                    enabled: !pageState.isTranslating
                    background: null
                    onClicked: ChoiceSheet.show(page, value => pageState.setLanguage(value),
                                                         pageState.languageOptions,
                                                         pageState.targetLanguageCode,
                                                         AppTexts.texts.text("translateTargetLanguage"))

                    contentItem: RowLayout {
                        AppText {
                            Layout.fillWidth: true
                            text: AppTexts.texts.text("translateTargetLanguage")
                            variant: AppTextVariant.BodyLarge
                        }

                        AppText {
                            objectName: "languageLabel"
                            text: pageState.targetLanguageLabel
                            variant: AppTextVariant.Body
                        }

                        Image {
                            source: "qrc:/assets/icons/translate/expand_more.svg"
                            sourceSize: Qt.size(20, 20)
                        }
                    }
                }
            }

            Card {
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(Math.max(input.implicitHeight, 4 * 22 + 16),
                                                     6 * 22 + 16)

                    TextArea {
                        id: input
                        objectName: "input"
                        placeholderText: AppTexts.texts.text("translateInputHint")
                        wrapMode: TextEdit.Wrap
                        text: pageState.inputText
                        onTextChanged: {
                            // The field's own limit: typing stops at the maximum.
                            if (length > pageState.maxLength && pageState.inputLength <= pageState.maxLength)
                                remove(pageState.maxLength, length)
                            pageState.inputText = text
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true

                    AppText {
                        objectName: "counter"
                        Layout.fillWidth: true
                        text: pageState.inputLength + " / " + pageState.maxLength + " "
                              + AppTexts.texts.text("translateCounterUnit")
                        variant: AppTextVariant.Caption
                        textColor: pageState.overLimit ? "#D03050" : AppTheme.tertiaryText
                    }

                    AppButton {
                        objectName: "clearButton"
                        visible: pageState.inputLength > 0
                        variant: AppButtonVariant.Icon
                        icon.source: "qrc:/assets/icons/common/close.svg"
                        ToolTip.visible: hovered
                        ToolTip.text: AppTexts.texts.text("translateClear")
                        pressAction: () => pageState.clear()
                    }
                }
            }

            AppButton {
                objectName: "translateButton"
                Layout.fillWidth: true
                expand: true
                variant: AppButtonVariant.Primary
                label: AppTexts.texts.text("translateButton")
                enabled: pageState.canTranslate
                loading: pageState.isTranslating
                pressAction: () => {
                    scroller.forceActiveFocus()
                    pageState.translate()
                }
            }

            AppButton {
                objectName: "cancelButton"
                Layout.alignment: Qt.AlignHCenter
                visible: pageState.isTranslating
                variant: AppButtonVariant.Secondary
                label: AppTexts.texts.text("translateCancel")
                pressAction: () => pageState.cancel()
            }

            Card {
                AppText {
                    text: AppTexts.texts.text("translateResultTitle")
                    variant: AppTextVariant.Subtitle
                }

                AppText {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    visible: pageState.errorText !== ""
                    text: pageState.errorText
                    wrapMode: Text.Wrap
                    textColor: AppTheme.error
                }

                TextEdit {
                    objectName: "resultText"
                    Layout.fillWidth: true
                    Layout.minimumHeight: pageState.hasClarification ? 0 : 48
                    visible: pageState.errorText === ""
                             && (pageState.hasResult || !pageState.hasClarification)
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: pageState.resultText
                    color: AppTheme.ink
                    font.pixelSize: 16
                }

                AppText {
                    objectName: "clarificationText"
                    Layout.fillWidth: true
                    visible: pageState.hasClarification
                    text: pageState.clarificationText
                    wrapMode: Text.Wrap
                    variant: AppTextVariant.Body
                    textColor: AppTheme.secondaryText
                }

                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    visible: pageState.hasResult

                    AppButton {
                        objectName: "copyButton"
                        visible: !pageState.copied
                        variant: AppButtonVariant.Icon
                        icon.source: "qrc:/assets/icons/translate/copy.svg"
                        ToolTip.visible: hovered
                        ToolTip.text: AppTexts.texts.text("translateCopy")
                        pressAction: () => pageState.copyResult()
                    }

                    Image {
                        visible: pageState.copied
                        source: "qrc:/assets/icons/translate/check.svg"
                        sourceSize: Qt.size(18, 18)
                    }

                    AppText {
                        objectName: "copiedText"
                        visible: pageState.copied
                        text: AppTexts.texts.text("translateCopied")
                        textColor: AppTheme.successMark
                    }
                }
            }
        }
    }
}
