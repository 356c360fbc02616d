import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The QR code to scan with the phone app: a white card around a 200 × 200 square with the code
// (a spinner while there is none) and, over it, the state of the ticket; the instruction under
// the card. A new ticket is made each time the panel is shown.
ColumnLayout {
    id: root

    readonly property alias state: panelState

    spacing: 16

    QrLoginPanelState {
        id: panelState

        onSignInFailed: message => AppToast.error(root, message)
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 200 + 2 * 16
        implicitHeight: 200 + 2 * 16
        radius: 12
        color: "white"
        border.width: 1
        border.color: FormStyles.fieldBorder

        Item {
            id: square

            anchors.centerIn: parent
            width: 200
            height: 200

            AppSpinner {
                anchors.centerIn: parent
                visible: panelState.ticket.length === 0
                size: 28
                strokeWidth: 2.5
            }

            QrCodeItem {
                anchors.fill: parent
                visible: panelState.ticket.length > 0
                content: panelState.qrContent
            }

            // Expired, then scanned, then confirmed: the last one lies on top.
            Rectangle {
                anchors.fill: parent
                visible: panelState.expired
                color: Qt.rgba(1, 1, 1, 0.92)

                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 24
                    spacing: 10

                    QrStatusIcon {
                        Layout.alignment: Qt.AlignHCenter
                        kind: "refresh"
                    }

                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: AppTexts.texts.text("authQrExpired")
                        textStyle: ({ pixelSize: 13, weight: Font.Medium, color: FormStyles.ink })
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: panelState.refresh()
                }
            }

            Rectangle {
                anchors.fill: parent
                visible: panelState.scanned && !panelState.expired && !panelState.confirmed
                color: Qt.rgba(1, 1, 1, 0.92)

                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 24
                    spacing: 8

                    QrStatusIcon {
                        Layout.alignment: Qt.AlignHCenter
                    }

                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: AppTexts.texts.text("authQrScanned")
                        textStyle: ({ pixelSize: 15, weight: Font.DemiBold, color: FormStyles.ink })
                    }

                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: AppTexts.texts.text("authQrConfirmOnPhone")
                        textStyle: FormStyles.fieldCaption
                    }
                }
            }

            Rectangle {
                anchors.fill: parent
                visible: panelState.confirmed
                color: Qt.rgba(1, 1, 1, 0.92)

                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 24
                    spacing: 8

                    QrStatusIcon {
                        Layout.alignment: Qt.AlignHCenter
                    }

                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: AppTexts.texts.text("authQrLoginSuccessful")
                        textStyle: ({ pixelSize: 15, weight: Font.DemiBold, color: FormStyles.ink })
                    }
                }
            }
        }
    }

    // Long instructions wrap instead of widening the page.
    AppText {
        Layout.fillWidth: true
        Layout.maximumWidth: 320
        Layout.alignment: Qt.AlignHCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AppTexts.texts.text("authQrInstruction")
        textStyle: FormStyles.footerHint
    }
}
