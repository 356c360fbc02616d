import QtQuick
import Varmesh.Chat
import Varmesh.ChatComposer
import Varmesh.Theme

// The text of a message bubble, selectable with the mouse, at most `maxWidth` wide. This is
// where a message's translation shows: the row hands over the translation state (`translation`
// as the holder keeps it, whether the message can be translated, whether an own message's
// result is expanded) and the page state, whose translateMessage and toggleComparison act on
// `rowIndex` and `messageKey`.
Item {
    id: content

    property string text: ""
    // The text with its mentions as tappable links; "" when it has none.
    property string mentionRichText: ""
    property bool isSelf: false
    property real maxWidth: 200
    property bool translatable: false
    property var translation: ({})
    property bool comparisonExpanded: false
    property ChatPageState pageState: null
    property int rowIndex: -1
    property string messageKey: ""

    // The translated text shown at `point` (in this item), for the action menu of a long press;
    // "" over the original text.
    function translatedTextAt(point) {
        return ""
    }

    implicitWidth: original.width
    implicitHeight: original.height
    width: implicitWidth
    height: implicitHeight

    TextEdit {
        id: original
        objectName: "messageText"
        width: Math.min(content.maxWidth, Math.ceil(implicitWidth))
        text: content.mentionRichText.length > 0 ? content.mentionRichText : content.text
        textFormat: content.mentionRichText.length > 0 ? TextEdit.RichText : TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        readOnly: true
        selectByMouse: true
        persistentSelection: false
        color: AppTheme.ink
        selectionColor: AppTheme.brand
        selectedTextColor: AppTheme.white
        font.pixelSize: 14
        onLinkActivated: link => {
            if (content.pageState)
                content.pageState.openMentionProfile(content.rowIndex,
                                                     ChatMentionLinks.userIdOf(link))
        }

        HoverHandler {
            cursorShape: original.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
}
