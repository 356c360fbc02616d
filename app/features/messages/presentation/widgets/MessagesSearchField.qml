import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The header's search box, 36 high: the search icon, the field with its hint, and at its end the
// clear icon while there is text, else the connection's error icon (tap: connect again) or its
// spinner.
Rectangle {
    id: root

    property string text: ""
    property bool connectionError: false
    property bool connectionBusy: false
    property string connectionLabel: ""

    signal edited(string text)
    signal retryRequested()

    implicitHeight: 36
    radius: 8
    color: AppTheme.surface
    border.width: 1
    border.color: field.activeFocus ? AppTheme.primary : AppTheme.border

    IconImage {
        id: searchIcon
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        sourceSize: Qt.size(18, 18)
        source: "qrc:/assets/icons/messages/search.svg"
        color: AppTheme.tertiaryText
    }

    TextField {
        id: field
        objectName: "searchField"
        anchors.left: searchIcon.right
        anchors.leftMargin: 4
        anchors.right: endSlot.left
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        topPadding: 0
        bottomPadding: 0
        leftPadding: 4
        rightPadding: 4
        verticalAlignment: TextInput.AlignVCenter
        background: null
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        placeholderText: AppTexts.texts.text("messagesSearchHint")
        text: root.text
        onTextEdited: root.edited(text)
    }

    Item {
        id: endSlot
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24

        AppButton {
            objectName: "clearButton"
            anchors.centerIn: parent
            visible: root.text.length > 0
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/messages/clear.svg"
            icon.width: 16
            icon.height: 16
            icon.color: AppTheme.tertiaryText
            pressAction: () => root.edited("")
        }

        AppButton {
            objectName: "connectionErrorButton"
            anchors.centerIn: parent
            visible: root.text.length === 0 && root.connectionError
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/messages/error.svg"
            icon.width: 18
            icon.height: 18
            icon.color: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: root.connectionLabel
            pressAction: () => root.retryRequested()
        }

        AppSpinner {
            objectName: "connectionSpinner"
            anchors.centerIn: parent
            visible: root.text.length === 0 && !root.connectionError && root.connectionBusy
            size: 14
            strokeWidth: 2
        }
    }
}
