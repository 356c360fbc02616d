import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// Contacts to pick from: a progress indicator, an error with Retry, the empty text or the rows
// (avatar, name, phone and the pick mark; a row that may not be picked has no mark and ignores
// taps). `toggled(index)` asks to pick or unpick a row.
Item {
    id: root

    property alias model: list.model
    // "loading", "error", "empty" or "list".
    property string mode: "loading"
    property string errorText: ""
    property string retryLabel: ""
    property string emptyText: ""
    signal retry()
    signal toggled(int index)

    AppSpinner {
        anchors.centerIn: parent
        visible: root.mode === "loading"
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.mode === "error"
        spacing: 12

        AppText {
            Layout.fillWidth: true
            text: root.errorText
            horizontalAlignment: Text.AlignHCenter
        }

        AppButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            variant: AppButtonVariant.Secondary
            label: root.retryLabel
            pressAction: () => root.retry()
        }
    }

    AppText {
        objectName: "pickEmptyText"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.mode === "empty"
        text: root.emptyText
        textColor: AppTheme.secondaryText
        horizontalAlignment: Text.AlignHCenter
    }

    ListView {
        id: list
        objectName: "pickList"
        anchors.fill: parent
        visible: root.mode === "list"
        clip: true

        WheelStepScroller {
            flickable: list
        }

        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row

            required property int index
            required property var contact
            required property string name
            required property string phone
            required property bool picked
            required property bool selectable

            objectName: "pickRow"
            width: ListView.view.width
            implicitHeight: 72
            padding: 0
            leftPadding: 16
            rightPadding: 16
            hoverEnabled: selectable
            onClicked: if (selectable) root.toggled(index)

            background: Rectangle {
                color: row.hovered ? AppTheme.secondaryContainer : AppTheme.surface

                ListDivider {
                    anchors.top: parent.top
                    visible: row.index > 0
                    inset: 76
                }
            }

            contentItem: RowLayout {
                spacing: 12

                ContactAvatar {
                    contact: row.contact
                    size: 48
                    radius: 20
                    fontSize: 14
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    AppText {
                        Layout.fillWidth: true
                        text: row.name
                        variant: AppTextVariant.BodyLarge
                        maxLines: 1
                        overflow: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }

                    AppText {
                        Layout.fillWidth: true
                        visible: row.phone.length > 0
                        text: row.phone
                        variant: AppTextVariant.Caption
                        maxLines: 1
                        overflow: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }

                SelectionMark {
                    objectName: "pickMark"
                    visible: row.selectable
                    picked: row.picked
                }
            }
        }
    }
}
