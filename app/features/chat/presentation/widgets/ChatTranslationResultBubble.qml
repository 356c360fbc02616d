import QtQuick
import QtQuick.Shapes
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The translations of an own message under its bubble: one line per language the other side
// reads (its code as a tag, then the text, wrapping under the tag), or "Translating…" with a
// spinner while none has come, and the text received so far of a running translation. No wider
// than `maxWidth`; round corners but the lower right one.
Item {
    id: bubble

    property var lines: []
    property bool loading: false
    property string streamText: ""
    property real maxWidth: 200

    readonly property real innerWidth: Math.max(0, maxWidth - 20)

    implicitWidth: Math.min(maxWidth, column.implicitWidth + 20)
    implicitHeight: column.implicitHeight + 16

    Shape {
        anchors.fill: parent

        ShapePath {
            readonly property real w: bubble.width - 0.5
            readonly property real h: bubble.height - 0.5
            strokeColor: AppTheme.translationBorder
            strokeWidth: 1
            fillColor: AppTheme.surface
            startX: 14.5
            startY: 0.5
            PathLine { x: bubble.width - 14.5; y: 0.5 }
            PathArc { x: bubble.width - 0.5; y: 14.5; radiusX: 14; radiusY: 14 }
            PathLine { x: bubble.width - 0.5; y: bubble.height - 4.5 }
            PathArc { x: bubble.width - 4.5; y: bubble.height - 0.5; radiusX: 4; radiusY: 4 }
            PathLine { x: 14.5; y: bubble.height - 0.5 }
            PathArc { x: 0.5; y: bubble.height - 14.5; radiusX: 14; radiusY: 14 }
            PathLine { x: 0.5; y: 14.5 }
            PathArc { x: 14.5; y: 0.5; radiusX: 14; radiusY: 14 }
        }
    }

    Column {
        id: column
        x: 10
        y: 8
        spacing: 6

        Repeater {
            model: bubble.lines

            Item {
                id: line
                objectName: "resultLine"
                required property var modelData
                implicitWidth: tag.width + 6 + lineText.width
                implicitHeight: Math.max(tag.height, lineText.height)

                ChatTranslationTag {
                    id: tag
                    y: 2
                    text: line.modelData.tag
                }

                Text {
                    id: lineText
                    objectName: "resultLineText"
                    x: tag.width + 6
                    width: Math.min(bubble.innerWidth - x, implicitWidth)
                    text: line.modelData.text
                    color: AppTheme.ink
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }

        Text {
            objectName: "resultStreamText"
            visible: bubble.streamText.length > 0
            width: Math.min(bubble.innerWidth, implicitWidth)
            text: bubble.streamText
            color: AppTheme.ink
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }

        Row {
            objectName: "resultTranslating"
            visible: bubble.loading
            spacing: 6

            AppSpinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 12
                strokeWidth: 1.5
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: AppTexts.texts.text("chatDisplayTranslating")
                color: AppTheme.brand
                font.pixelSize: 12
            }
        }
    }
}
