import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// The bottom sheet of ChoiceSheet: a white panel with rounded top corners, a grab
// handle, the title and one row per option, divided by thin indented lines.
Popup {
    id: sheet

    property var options: []
    property string currentValue: ""
    property bool hasCurrentValue: false
    property string title: ""
    property var selectedCallback: null
    property var chosen: undefined

    // Over the whole window, whatever item opened it.
    parent: Overlay.overlay
    width: parent ? parent.width : 0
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

    // The choice is handed on only once the sheet has closed.
    onClosed: {
        if (chosen !== undefined && selectedCallback)
            selectedCallback(chosen)
    }

    contentItem: Item {
        implicitHeight: panel.implicitHeight

        Rectangle {
            id: panel

            width: parent.width
            implicitHeight: body.implicitHeight + 12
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

            DragHandler {
                id: drag

                target: null
                xAxis.enabled: false
                onActiveChanged: {
                    if (!active && translation.y > 60)
                        sheet.close()
                }
            }

            ColumnLayout {
                id: body

                width: parent.width
                spacing: 0

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    implicitWidth: 36
                    implicitHeight: 4
                    radius: 2
                    color: AppTheme.border
                }

                AppText {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.topMargin: 14
                    Layout.bottomMargin: 6
                    text: sheet.title
                    variant: AppTextVariant.BodyLarge
                }

                Repeater {
                    model: sheet.options

                    ColumnLayout {
                        id: row

                        required property var modelData
                        required property int index
                        readonly property bool marked: sheet.hasCurrentValue
                                                       && modelData.value === sheet.currentValue

                        objectName: "option_" + modelData.value
                        Layout.fillWidth: true
                        spacing: 0

                        Rectangle {
                            visible: row.index > 0
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                            implicitHeight: 1
                            color: AppTheme.outlineVariant
                        }

                        AppItemDelegate {
                            Layout.fillWidth: true
                            implicitHeight: 52
                            leftPadding: 20
                            rightPadding: 20
                            onClicked: {
                                sheet.chosen = row.modelData.value
                                sheet.close()
                            }

                            contentItem: RowLayout {
                                AppText {
                                    Layout.fillWidth: true
                                    text: row.modelData.label
                                    textStyle: row.marked
                                               ? ({ pixelSize: 16, weight: Font.DemiBold, color: AppTheme.brand })
                                               : ({ pixelSize: 16, weight: Font.Normal, color: AppTheme.ink })
                                }

                                AppText {
                                    visible: row.marked
                                    text: "\u2713"
                                    textStyle: ({ pixelSize: 18, weight: Font.DemiBold, color: AppTheme.brand })
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
