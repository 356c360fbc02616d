import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// Scanning another device's QR-login code with the camera: the picture (or why there is none),
// the viewfinder, and the confirmation of the device's sign-in.
Page {
    id: page

    readonly property alias pageState: pageState
    readonly property alias scanner: scanner

    ScanPageState {
        id: pageState

        onToastError: message => AppToast.error(page, message)
        onToastSuccess: message => AppToast.success(page, message)
        onFinished: AppRouter.pop()
    }

    CameraCodeScanner {
        id: scanner

        videoOutput: preview
        onCodesDetected: texts => pageState.codesDetected(texts)
    }

    background: Rectangle {
        color: "black"
    }

    VideoOutput {
        id: preview

        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        visible: scanner.available
    }

    ColumnLayout {
        objectName: "cameraUnavailable"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 320)
        visible: !scanner.available
        spacing: 12

        Image {
            Layout.alignment: Qt.AlignHCenter
            sourceSize: Qt.size(48, 48)
            source: "qrc:/assets/icons/auth/camera.svg"
        }

        AppText {
            objectName: "cameraUnavailableText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppTexts.texts.text(scanner.hasCamera ? "scanCameraUnavailable" : "scanNoCamera")
            textColor: AppTheme.white
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 240
        height: 240
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: AppTheme.white
        visible: scanner.available
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56

        AppButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/auth/arrow_back_white.svg"
            icon.color: AppTheme.white
            pressAction: () => AppRouter.pop()
        }

        AppText {
            objectName: "title"
            anchors.centerIn: parent
            text: AppTexts.texts.text("scanTitle")
            variant: AppTextVariant.AppBar
            textColor: AppTheme.white
        }
    }

    AppDialog {
        objectName: "confirmDialog"
        titleText: AppTexts.texts.text("scanDialogTitle")
        visible: pageState.dialogOpen
        closePolicy: Popup.NoAutoClose

        RowLayout {
            spacing: 12

            Image {
                Layout.alignment: Qt.AlignTop
                sourceSize: Qt.size(24, 24)
                source: "qrc:/assets/icons/auth/desktop.svg"
                opacity: 0.7
            }

            AppText {
                objectName: "dialogQuestion"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: pageState.dialogQuestion
            }
        }

        actions: [
            AppButton {
                objectName: "cancelButton"
                variant: AppButtonVariant.Text
                label: AppTexts.texts.text("scanCancel")
                enabled: !pageState.dialogBusy
                pressAction: () => pageState.cancel()
            },
            AppButton {
                objectName: "confirmButton"
                variant: AppButtonVariant.Primary
                label: AppTexts.texts.text("scanConfirm")
                enabled: !pageState.dialogBusy
                pressAction: () => pageState.confirm()
            }
        ]
    }
}
