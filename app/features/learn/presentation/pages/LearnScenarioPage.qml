import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Learn
import Varmesh.Theme
import Varmesh.Widgets

// One scenario's phrases. On its route it has a back control; embedded in the detail pane it
// has none. Pulling down reloads.
Page {
    id: page
    objectName: "learnScenarioPage"

    property string scenarioId
    property bool embedded: false
    readonly property int pullDistance: 64

    LearnScenarioPageState {
        id: pageState
        scenarioId: page.scenarioId
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.pageBackground

        AppButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: !page.embedded
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => {
                if (page.StackView.view)
                    page.StackView.view.pop()
            }
        }

        AppText {
            objectName: "pageTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 112)
            text: pageState.title
            elide: Text.ElideRight
            variant: AppTextVariant.AppBar
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: pageState.body === LearnScenarioPageState.Loading
        running: visible
    }

    Flickable {
        objectName: "panelScroller"
        anchors.fill: parent
        visible: pageState.body === LearnScenarioPageState.NotFound
                 || pageState.body === LearnScenarioPageState.Error
                 || pageState.body === LearnScenarioPageState.Empty
        contentWidth: width
        contentHeight: height
        flickableDirection: Flickable.VerticalFlick
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        LearnStatePanel {
            objectName: "statePanel"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            iconSource: pageState.body === LearnScenarioPageState.NotFound
                        ? "qrc:/assets/icons/learn/search_off.svg"
                        : pageState.body === LearnScenarioPageState.Error
                          ? "qrc:/assets/icons/learn/cloud_off.svg"
                          : "qrc:/assets/icons/learn/open_book.svg"
            message: pageState.body === LearnScenarioPageState.NotFound
                     ? AppTexts.texts.text("learnScenarioNotFound")
                     : pageState.body === LearnScenarioPageState.Error
                       ? pageState.errorText : AppTexts.texts.text("learnEmpty")
            retryAction: pageState.body === LearnScenarioPageState.Error ? () => pageState.refresh() : null
        }
    }

    ListView {
        id: list
        objectName: "phraseList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: pageState.body === LearnScenarioPageState.Phrases
        clip: true
        spacing: 8
        topMargin: 4
        bottomMargin: 16
        model: pageState.phrases
        reuseItems: true
        flickableDirection: Flickable.VerticalFlick
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        WheelStepScroller {
            flickable: list
        }

        delegate: LearnPhraseTile {
            objectName: "phraseTile"
            width: list.width
        }
    }
}
