import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Learn
import Varmesh.Theme
import Varmesh.Widgets

// The learn branch: the scenario cards in two columns, or a progress indicator or a panel while
// there are none. Pulling down reloads.
Page {
    id: page
    objectName: "learnPage"

    // The bottom space the shell keeps free under scrolling pages.
    readonly property int reservedBottom: 74
    // How far the content must be pulled down to reload.
    readonly property int pullDistance: 64

    LearnPageState {
        id: pageState
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.pageBackground

        AppText {
            objectName: "pageTitle"
            anchors.centerIn: parent
            text: AppTexts.texts.text("learnTitle")
            variant: AppTextVariant.AppBar
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: pageState.body === LearnPageState.Loading
        running: visible
    }

    Flickable {
        objectName: "panelScroller"
        anchors.fill: parent
        visible: pageState.body === LearnPageState.Error || pageState.body === LearnPageState.Empty
        contentWidth: width
        contentHeight: height
        flickableDirection: Flickable.VerticalFlick
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        LearnStatePanel {
            objectName: "statePanel"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            iconSource: pageState.body === LearnPageState.Error
                        ? "qrc:/assets/icons/learn/cloud_off.svg"
                        : "qrc:/assets/icons/learn/open_book.svg"
            message: pageState.body === LearnPageState.Error
                     ? pageState.errorText : AppTexts.texts.text("learnEmpty")
            retryAction: pageState.body === LearnPageState.Error ? () => pageState.refresh() : null
        }
    }

    GridView {
        id: grid
        objectName: "scenarioGrid"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        visible: pageState.body === LearnPageState.Grid
        clip: true
        topMargin: 4
        bottomMargin: page.reservedBottom + 12
        cellWidth: Math.floor(width / 2)
        cellHeight: Math.floor((cellWidth - 12) / 1.05) + 12
        model: pageState.scenarios
        reuseItems: true
        flickableDirection: Flickable.VerticalFlick
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        WheelStepScroller {
            flickable: grid
        }

        delegate: Item {
            id: cell

            required property string scenarioId
            required property string title
            required property url iconSource

            width: grid.cellWidth
            height: grid.cellHeight

            LearnScenarioCard {
                objectName: "scenarioCard"
                anchors.fill: parent
                anchors.margins: 6
                title: cell.title
                iconSource: cell.iconSource
                onClicked: pageState.openScenario(cell.scenarioId)
            }
        }
    }
}
