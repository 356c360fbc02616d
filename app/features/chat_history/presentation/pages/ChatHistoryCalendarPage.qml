import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.ChatHistory
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The month calendar of one chat: the month switcher, the weekday names from Sunday, and the
// days, those with messages dark and tappable. A tapped day opens the chat at its earliest
// message; while the day is searched a translucent layer with a spinner covers the page.
Page {
    id: page
    objectName: "chatHistoryCalendarPage"

    property var target
    property bool embedded: false
    readonly property alias pageState: calendarState

    ChatHistoryCalendarPageState {
        id: calendarState
        target: page.target
    }

    background: Rectangle {
        color: AppTheme.white
    }

    header: ChatHistoryTopBar {
        width: page.width
        title: AppTexts.texts.text("historyCalendarTitle")
        onBackRequested: calendarState.back()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8

            AppButton {
                objectName: "previousMonthButton"
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/chat_history/chevron_left.svg"
                pressAction: () => calendarState.shiftMonth(-1)
            }

            AppText {
                objectName: "monthTitle"
                Layout.fillWidth: true
                textAlign: Text.AlignHCenter
                text: calendarState.monthTitle
                variant: AppTextVariant.Subtitle
                maxLines: 1
                wrapMode: Text.NoWrap
            }

            AppButton {
                objectName: "nextMonthButton"
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/chat_history/chevron_right.svg"
                pressAction: calendarState.canGoNextMonth ? () => calendarState.shiftMonth(1) : null
            }
        }

        Row {
            Layout.fillWidth: true

            Repeater {
                model: calendarState.weekdayNames

                AppText {
                    required property string modelData

                    width: parent.width / 7
                    textAlign: Text.AlignHCenter
                    text: modelData
                    variant: AppTextVariant.Caption
                    maxLines: 1
                    overflow: Text.ElideRight
                    wrapMode: Text.NoWrap
                }
            }
        }

        GridView {
            id: days
            objectName: "dayGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: calendarState.cells
            cellWidth: width / 7
            cellHeight: 56
            interactive: contentHeight > height

            WheelStepScroller {
                flickable: days
            }

            delegate: Item {
                id: cell

                required property int index
                required property string kind
                required property var row

                readonly property bool enabled: kind === "day" && row.enabled
                readonly property bool isToday: kind === "day" && row.today

                objectName: "dayCell_" + index
                width: days.cellWidth
                height: days.cellHeight

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 4
                    width: 32
                    height: 32
                    radius: 16
                    color: AppTheme.brand
                    visible: cell.isToday && cell.enabled
                }

                AppText {
                    objectName: "dayNumber"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 4
                    height: 32
                    verticalAlignment: Text.AlignVCenter
                    visible: cell.kind === "day"
                    text: cell.kind === "day" ? cell.row.day : ""
                    textStyle: ({
                        pixelSize: 15,
                        weight: cell.isToday && cell.enabled ? Font.Bold : Font.Normal,
                        color: !cell.enabled ? AppTheme.tertiaryText
                             : cell.isToday ? AppTheme.white : AppTheme.ink
                    })
                    maxLines: 1
                    wrapMode: Text.NoWrap
                }

                AppText {
                    objectName: "todayLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 37
                    visible: cell.isToday
                    text: AppTexts.texts.text("historyToday")
                    textStyle: ({
                        pixelSize: 10,
                        color: cell.enabled ? AppTheme.brand : AppTheme.tertiaryText
                    })
                    maxLines: 1
                    wrapMode: Text.NoWrap
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: cell.enabled
                    onClicked: calendarState.dayTapped(cell.index, page)
                }
            }
        }
    }

    // While a day is searched: covers the whole page, its bar included, and takes every tap.
    Popup {
        objectName: "busyLayer"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        visible: calendarState.busy
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: Rectangle {
            color: AppTheme.scrim
            opacity: 0.25
        }

        contentItem: Item {
            AppSpinner {
                anchors.centerIn: parent
                size: 32
            }
        }
    }
}
