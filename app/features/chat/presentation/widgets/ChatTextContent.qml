import QtQuick
import QtQuick.Controls.impl
import Varmesh.Chat
import Varmesh.ChatComposer
import Varmesh.L10n
import Varmesh.Theme

// The text of a message bubble, selectable with the mouse, at most `maxWidth` wide, with the
// message's translation. The row hands over the translation state (`translation` as the holder
// keeps it, whether the message can be translated, whether its translation is expanded) and the
// page state, whose translateMessage and toggleComparison act on `messageKey` and `rowIndex`.
//
// A received message shows its translation under its text (or instead of it, when the chat hides
// the original) while expanded, with the icon that flips it; without one, the "Translate" link,
// "Translating…" or the failure that retries. A running translation shows the text received so
// far. An own message's icon and result bubble stand outside its bubble: `display` tells the
// bubble what they show.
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
    // The manual "Translate" link under a received message (off in a view of other messages).
    property bool showManualTranslateAction: true
    // The translation's taps act (translate, flip the expansion); without a page nothing would.
    property bool offersActions: pageState !== null
    readonly property alias display: display

    // The translated text shown at `point` (in this item), for the action menu of a long press;
    // "" over the original text.
    function translatedTextAt(point) {
        const row = translationLoader.item
        if (!row || !row.visible)
            return ""
        const local = content.mapToItem(row, point.x, point.y)
        return row.contains(local) ? display.translatedText : ""
    }

    // Whether a tap at `point` (in this item) is one of the translation's own: its icon or action.
    function takesTapAt(point) {
        for (const item of [receivedIcon.item, iconRow.item, actionLoader.item]) {
            if (!item || !item.visible)
                continue
            const local = content.mapToItem(item, point.x, point.y)
            if (local.x >= -4 && local.y >= -4 && local.x <= item.width + 4
                    && local.y <= item.height + 4)
                return true
        }
        return false
    }

    function translate() {
        if (content.pageState && content.messageKey.length > 0)
            content.pageState.translateMessage(content.messageKey)
    }

    function toggle() {
        if (content.pageState)
            content.pageState.toggleComparison(content.rowIndex)
    }

    ChatTranslationDisplay {
        id: display
        page: content.pageState
        text: content.text
        isSelf: content.isSelf
        translation: content.translatable ? content.translation : ({})
        expanded: content.comparisonExpanded
        canTranslate: content.translatable && content.offersActions
        canToggle: content.translatable && content.offersActions
        manualAction: content.showManualTranslateAction
    }

    readonly property real iconSpace: display.iconBesideOriginal ? 20 : 0

    implicitWidth: Math.min(maxWidth, Math.max(
        display.originalShown ? original.width + iconSpace : 0,
        display.iconRowShown ? 16 : 0,
        translationLoader.item ? translationLoader.item.implicitWidth : 0,
        actionLoader.item ? actionLoader.item.implicitWidth : 0))
    implicitHeight: column.implicitHeight
    width: implicitWidth
    height: implicitHeight

    Column {
        id: column
        width: content.width

        Item {
            objectName: "originalRow"
            visible: display.originalShown
            width: parent.width
            height: original.height

            TextEdit {
                id: original
                objectName: "messageText"
                width: Math.min(content.maxWidth - content.iconSpace, Math.ceil(implicitWidth))
                text: content.mentionRichText.length > 0 ? content.mentionRichText : content.text
                textFormat: content.mentionRichText.length > 0 ? TextEdit.RichText
                                                               : TextEdit.PlainText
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
                    cursorShape: original.hoveredLink.length > 0 ? Qt.PointingHandCursor
                                                                 : Qt.IBeamCursor
                }
            }

            // The parts of a translation are made only while they show: most rows never show
            // them, and every row made while scrolling would pay for them.
            Loader {
                id: receivedIcon
                active: display.iconBesideOriginal
                anchors.left: original.right
                anchors.leftMargin: 4
                anchors.bottom: original.bottom
                anchors.bottomMargin: 2
                sourceComponent: ChatTranslationStatusIcon {
                    objectName: "receivedTranslationIcon"
                    iconState: display.iconState
                    tappable: true
                    onTapped: content.toggle()
                }
            }
        }

        // A Loader keeps the height of the item it last held; the column leaves out only what is
        // hidden, so each part hides with its item.
        Loader {
            id: iconRow
            active: display.iconRowShown
            visible: active
            width: parent.width
            sourceComponent: Item {
                objectName: "iconRow"
                height: 18

                ChatTranslationStatusIcon {
                    anchors.right: parent.right
                    iconState: display.iconState
                    tappable: true
                    onTapped: content.toggle()
                }
            }
        }

        Loader {
            active: display.dividerShown
            visible: active
            width: parent.width
            sourceComponent: ChatDashedDivider {
                objectName: "translationDivider"
            }
        }

        Loader {
            id: translationLoader
            active: display.translationShown
            visible: active
            sourceComponent: Row {
                objectName: "translationRow"
                spacing: 6

                ChatTranslationTag {
                    id: translationTag
                    y: 2
                    text: AppTexts.texts.text("chatDisplayTranslationTag")
                }

                TextEdit {
                    objectName: "translatedText"
                    width: Math.min(content.maxWidth - 6 - translationTag.width,
                                    Math.ceil(implicitWidth))
                    text: display.translatedText
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    persistentSelection: false
                    color: AppTheme.ink
                    selectionColor: AppTheme.brand
                    selectedTextColor: AppTheme.white
                    font.pixelSize: 13
                }
            }
        }

        Loader {
            id: actionLoader
            active: display.action.length > 0
            visible: active
            sourceComponent: Row {
                objectName: "translationAction"
                spacing: 4

                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: display.action === "translate"
                    width: 14
                    height: 14
                    sourceSize: Qt.size(14, 14)
                    source: "qrc:/assets/icons/chat/translate.svg"
                    color: AppTheme.brand
                }

                Text {
                    objectName: "translationActionText"
                    width: Math.min(content.maxWidth - (display.action === "translate" ? 18 : 0),
                                    implicitWidth)
                    text: display.actionTextKey.length > 0
                          ? AppTexts.texts.text(display.actionTextKey) : ""
                    color: display.action === "error" ? AppTheme.error : AppTheme.brand
                    font.pixelSize: 12
                    font.bold: display.action === "translate"
                    wrapMode: Text.Wrap
                }

                TapHandler {
                    enabled: display.actionTappable
                    cursorShape: Qt.PointingHandCursor
                    onTapped: content.translate()
                }
            }
        }
    }
}
