import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme

// The frame of the program's alert dialogs: a centred modal card with a title, its content and
// a row of actions at the bottom right. It reports its `answer` through `answered` once it has
// closed (DialogPresenter waits for that); `closeWith` sets the answer and closes.
Dialog {
    id: dialog

    property string titleText: ""
    property var answer: undefined
    property alias actions: actionRow.data
    default property alias body: bodyColumn.data
    property real maxBodyWidth: 400
    property real maxBodyHeight: 360

    signal answered(var answer)

    function closeWith(value) {
        answer = value
        close()
    }

    anchors.centerIn: parent
    modal: true
    padding: 24
    topPadding: 24
    width: Math.min(parent ? parent.width - 48 : maxBodyWidth + 48, maxBodyWidth + 48)

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 28
            blur: 24
            offsetY: 8
            color: Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.14)
        }
        Rectangle {
            anchors.fill: parent
            radius: 28
            color: AppTheme.surface
        }
    }

    onClosed: answered(answer)

    header: AppText {
        objectName: "dialogTitle"
        visible: dialog.titleText.length > 0
        text: dialog.titleText
        variant: AppTextVariant.TitleLarge
        textStyle: ({ weight: Font.Normal })
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    contentItem: Flickable {
        implicitWidth: dialog.maxBodyWidth
        implicitHeight: Math.min(bodyColumn.implicitHeight, dialog.maxBodyHeight)
        contentWidth: width
        contentHeight: bodyColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: bodyColumn
            width: parent.width
            spacing: 12
        }
    }

    // The actions sit in one row at the bottom right; when the row is wider than the dialog
    // (long labels in some languages), they stack instead.
    footer: Item {
        implicitHeight: actionRow.implicitHeight + 24
        implicitWidth: actionRow.implicitWidth + 48

        GridLayout {
            id: actionRow

            readonly property var shown: Array.from(children).filter(item => item.visible)
            readonly property real rowWidth: shown.reduce((sum, item) => sum + item.implicitWidth,
                                                          columnSpacing * (shown.length - 1))

            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            columns: rowWidth <= parent.width - 48 ? Math.max(1, shown.length) : 1
            columnSpacing: 8
            rowSpacing: 4
        }
    }
}
