import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Learn
import Varmesh.Theme
import Varmesh.Widgets

// One phrase: its number, the Chinese line and the Russian line, each after a fixed-width label
// that stays at the top when the text wraps.
Rectangle {
    id: tile

    required property int position
    required property string chinese
    required property string russian

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: AppTheme.white

    component PhraseLine: RowLayout {
        property string label
        property string phrase
        property color phraseColor

        Layout.fillWidth: true
        spacing: 12

        AppText {
            Layout.preferredWidth: 48
            Layout.alignment: Qt.AlignTop
            text: parent.label
            variant: AppTextVariant.Caption
        }

        AppText {
            objectName: "phraseText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: parent.phrase
            wrapMode: Text.Wrap
            variant: AppTextVariant.Body
            textColor: parent.phraseColor
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        AppText {
            objectName: "phrasePosition"
            text: tile.position + 1
            variant: AppTextVariant.Caption
        }

        PhraseLine {
            objectName: "chineseLine"
            label: AppTexts.texts.text("learnZh")
            phrase: tile.chinese
            phraseColor: AppTheme.ink
        }

        PhraseLine {
            objectName: "russianLine"
            label: AppTexts.texts.text("learnRu")
            phrase: tile.russian
            phraseColor: AppTheme.brand
        }
    }
}
