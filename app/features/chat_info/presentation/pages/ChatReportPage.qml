import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Reports the partner of a one-to-one chat: one of six reasons, optional details of at most 500
// characters, and "Submit". Success closes the page after a confirmation; a failure keeps
// everything for another try.
Page {
    id: page
    objectName: "chatReportPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: pageState

    ChatReportPageState {
        id: pageState
        target: page.target
        embedded: page.embedded
        details: detailsField.text
        onToastError: text => AppToast.error(page, text)
        onToastInfo: text => AppToast.info(page, text)
        onToastSuccess: text => AppToast.success(page, text)
    }

    background: Rectangle {
        color: AppTheme.pageBackground

        // A tap outside the details field drops its focus.
        TapHandler {
            onTapped: page.forceActiveFocus()
        }
    }

    header: PageAppBar {
        showsBack: true
        backAction: () => pageState.back()
        titleText: AppTexts.texts.text("chatInfoReport")
    }

    footer: Item {
        implicitHeight: 72

        AppButton {
            objectName: "submitButton"
            anchors.fill: parent
            anchors.margins: 12
            variant: AppButtonVariant.Primary
            expand: true
            loading: pageState.submitting
            label: AppTexts.texts.text("reportSubmit")
            pressAction: () => pageState.submit()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: pageState.hasTarget
        contentHeight: column.implicitHeight + 24
        clip: true

        WheelStepScroller {
            flickable: scroller
        }

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 8

            AppText {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.topMargin: 16
                text: AppTexts.texts.text("reportWhat")
                variant: AppTextVariant.Label
                textColor: AppTheme.secondaryText
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                implicitHeight: reasons.implicitHeight
                radius: 12
                color: AppTheme.surface

                Column {
                    id: reasons
                    width: parent.width

                    Repeater {
                        model: pageState.reasons

                        ItemDelegate {
                            id: reasonTile

                            required property int index
                            required property string modelData

                            objectName: "reasonTile"
                            width: reasons.width
                            implicitHeight: 52
                            enabled: !pageState.submitting
                            onClicked: pageState.selectReason(index)
                            leftPadding: 16
                            rightPadding: 16

                            background: Item {
                                ListDivider {
                                    anchors.top: parent.top
                                    visible: reasonTile.index > 0
                                    inset: 16
                                }
                            }

                            contentItem: RowLayout {
                                AppText {
                                    Layout.fillWidth: true
                                    text: reasonTile.modelData
                                    variant: AppTextVariant.BodyLarge
                                    textColor: reasonTile.enabled ? AppTheme.ink
                                                                  : AppTheme.tertiaryText
                                    maxLines: 1
                                    overflow: Text.ElideRight
                                    wrapMode: Text.NoWrap
                                }

                                IconImage {
                                    visible: pageState.selectedReason === reasonTile.index
                                    Layout.preferredWidth: 20
                                    Layout.preferredHeight: 20
                                    source: "qrc:/assets/icons/chat_info/check.svg"
                                    color: AppTheme.brand
                                }
                            }
                        }
                    }
                }
            }

            AppText {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.topMargin: 12
                text: AppTexts.texts.text("reportDetails")
                variant: AppTextVariant.Label
                textColor: AppTheme.secondaryText
            }

            TextArea {
                id: detailsField
                objectName: "detailsField"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                // Four lines at least, six before it scrolls.
                Layout.preferredHeight: Math.min(Math.max(implicitHeight, 4 * 22 + 24), 6 * 22 + 24)
                enabled: !pageState.submitting
                wrapMode: TextEdit.Wrap
                placeholderText: AppTexts.texts.text("reportDetailsHint")
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                onTextChanged: {
                    const kept = pageState.limitedDetails(text)
                    if (kept !== text) {
                        const at = cursorPosition
                        text = kept
                        cursorPosition = Math.min(at, kept.length)
                    }
                }
            }

            AppText {
                objectName: "detailsCounter"
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 16
                text: pageState.detailsLength(detailsField.text) + "/"
                      + pageState.maxDetailsCharacters
                variant: AppTextVariant.Caption
                wrapMode: Text.NoWrap
            }
        }
    }
}
