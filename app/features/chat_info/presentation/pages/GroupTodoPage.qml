import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The to-dos of a work group: complete one by a tap or its button, delete one by its button or
// a swipe. Pulling the list down loads it again.
Page {
    id: page
    objectName: "groupTodoPage"

    property var target
    property bool embedded: false
    readonly property int pullDistance: 64
    readonly property alias pageState: pageState

    GroupTodoPageState {
        id: pageState
        target: page.target
        embedded: page.embedded
        onToastError: text => AppToast.error(page, text)
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: PageAppBar {
        showsBack: true
        backAction: () => pageState.back()

        // The title with its star, centred over the bar.
        Item {
            parent: page.header
            anchors.fill: parent
            visible: pageState.hasTarget

            Row {
                anchors.centerIn: parent
                spacing: 6

                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    source: "qrc:/assets/icons/chat_info/star.svg"
                    color: AppTheme.warningMark
                }

                AppText {
                    objectName: "todoTitleText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pageState.title
                    variant: AppTextVariant.AppBar
                    wrapMode: Text.NoWrap
                }
            }
        }
    }

    AppSpinner {
        anchors.centerIn: parent
        visible: pageState.hasTarget && pageState.body === GroupTodoPageState.Loading
    }

    ListView {
        id: list
        objectName: "todoList"
        anchors.fill: parent
        anchors.margins: 12
        visible: pageState.hasTarget && pageState.body !== GroupTodoPageState.Loading
        model: pageState.todos
        spacing: 12
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        WheelStepScroller {
            flickable: list
        }

        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: pageState.body === GroupTodoPageState.Empty ? 160 : 0

            AppText {
                objectName: "todoEmpty"
                anchors.top: parent.top
                anchors.topMargin: 120
                width: parent.width
                visible: pageState.body === GroupTodoPageState.Empty
                text: AppTexts.texts.text("groupTodoPageEmpty")
                textColor: AppTheme.secondaryText
                horizontalAlignment: Text.AlignHCenter
            }
        }

        delegate: GroupTodoCard {
            width: ListView.view.width
            completeLabel: AppTexts.texts.text("groupTodoMarkComplete")
            deleteLabel: AppTexts.texts.text("groupTodoDelete")
            onCompleteRequested: pageState.complete(todoId)
            onDeleteRequested: pageState.remove(todoId)
            // A swipe the list cannot take now (another change runs) brings its card back.
            onSwipeFinished: if (!pageState.swipeAway(todoId)) swipe.close()
        }
    }
}
