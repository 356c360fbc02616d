import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Theme
import Varmesh.Widgets

// The square crop of a picked image: pan and zoom under the fixed frame, then OK renders the
// visible square to a PNG file and answers its path. Cancel, Escape or a tap outside answer
// nothing.
Dialog {
    id: dialog

    property string file: ""
    property string titleText: ""
    property var answer: undefined
    readonly property alias cropState: cropState

    signal answered(var answer)

    anchors.centerIn: parent
    modal: true
    padding: 16
    closePolicy: cropState.exporting ? Popup.NoAutoClose
                                     : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: answered(answer)

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
    }

    AvatarCropDialogState {
        id: cropState

        file: dialog.file
        onExported: path => {
            dialog.answer = path
            dialog.close()
        }
    }

    contentItem: ColumnLayout {
        spacing: 12

        AppText {
            text: dialog.titleText
            variant: AppTextVariant.BodyLarge
            textStyle: ({ weight: Font.DemiBold })
        }

        Rectangle {
            id: viewport

            objectName: "cropViewport"
            implicitWidth: 360
            implicitHeight: 360
            radius: 8
            color: cropState.decoded ? "black" : AppTheme.secondaryContainer
            clip: true

            ProfileIcon {
                anchors.centerIn: parent
                visible: cropState.decodeFailed
                iconName: "broken_image"
                size: 40
            }

            AppSpinner {
                anchors.centerIn: parent
                visible: !cropState.decoded && !cropState.decodeFailed
                size: 20
            }

            Image {
                visible: cropState.decoded
                source: cropState.decoded ? cropState.imageUrl : ""
                autoTransform: true
                asynchronous: true
                width: cropState.drawnWidth
                height: cropState.drawnHeight
                smooth: true
                transform: Matrix4x4 {
                    matrix: cropState.matrix
                }
            }

            CropFrameOverlay {
                anchors.fill: parent
                visible: cropState.decoded
            }

            DragHandler {
                id: drag

                enabled: cropState.decoded
                target: null
                property point last: Qt.point(0, 0)
                onActiveChanged: last = Qt.point(0, 0)
                onTranslationChanged: {
                    cropState.panBy(translation.x - last.x, translation.y - last.y)
                    last = translation
                }
            }

            PinchHandler {
                enabled: cropState.decoded
                target: null
                property real last: 1
                onActiveChanged: last = 1
                onActiveScaleChanged: {
                    cropState.zoomAt(centroid.position.x, centroid.position.y, activeScale / last)
                    last = activeScale
                }
            }

            WheelHandler {
                enabled: cropState.decoded
                target: null
                onWheel: event => cropState.wheel(point.position.x, point.position.y,
                                                  -event.angleDelta.y)
            }
        }

        RowLayout {
            visible: cropState.decoded
            Layout.preferredWidth: 360
            spacing: 4

            AppButton {
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/profile/remove.svg"
                pressAction: () => cropState.zoomOut()
            }

            AppSlider {
                objectName: "zoomSlider"
                Layout.fillWidth: true
                from: 1
                to: 8
                value: Math.min(Math.max(cropState.scale, 1), 8)
                onMoved: cropState.setSliderValue(value)
            }

            AppButton {
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/profile/add.svg"
                pressAction: () => cropState.zoomIn()
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            AppButton {
                objectName: "cropCancelButton"
                variant: AppButtonVariant.Text
                label: AppTexts.texts.text("profileCropCancel")
                pressAction: cropState.exporting ? null : () => dialog.close()
            }

            AppButton {
                objectName: "cropConfirmButton"
                variant: AppButtonVariant.Primary
                loading: cropState.exporting
                label: AppTexts.texts.text("profileCropOk")
                pressAction: cropState.decoded && !cropState.exporting ? () => cropState.confirm()
                                                                       : null
            }
        }
    }
}
