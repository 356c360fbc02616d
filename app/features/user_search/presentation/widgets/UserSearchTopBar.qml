import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The search row: the back button (only with `showsBack`), the field with its hint and, while it
// holds any character, a clear button, and the "Search" button, always enabled.
Rectangle {
    id: bar

    property bool showsBack: false
    property alias text: field.text

    signal backRequested()
    signal searchRequested(string text)
    signal cleared()
    signal edited(string text)

    implicitHeight: 64
    color: AppTheme.pageBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showsBack ? 4 : 16
        anchors.rightMargin: 12
        spacing: 8

        AppButton {
            objectName: "backButton"
            visible: bar.showsBack
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => bar.backRequested()
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 8
            color: AppTheme.surface
            border.width: 1
            border.color: field.activeFocus ? AppTheme.primary : AppTheme.border

            TextField {
                id: field
                objectName: "searchField"
                anchors.left: parent.left
                anchors.right: clearButton.visible ? clearButton.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                leftPadding: 12
                rightPadding: 4
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                background: null
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                placeholderText: AppTexts.texts.text("userSearchFieldHint")
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextEdited: bar.edited(text)
                onAccepted: bar.searchRequested(text)
            }

            AppButton {
                id: clearButton
                objectName: "clearButton"
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text.length > 0
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/messages/clear.svg"
                icon.width: 16
                icon.height: 16
                icon.color: AppTheme.tertiaryText
                pressAction: () => {
                    field.clear()
                    bar.cleared()
                }
            }
        }

        AppButton {
            objectName: "searchButton"
            variant: AppButtonVariant.Inline
            label: AppTexts.texts.text("userSearchButton")
            pressAction: () => bar.searchRequested(field.text)
        }
    }
}
