import QtQuick
import Varmesh.Chat

// A long press (once recognised) or a secondary click (on release) on a message's bubble asks
// the page for the message's action menu, with the bubble's rectangle in the window and whether
// the message is the user's own. A text bubble (`withPointer`) also gives the pointer's window
// position and the translation under it (`translatedTextAt`). Nothing is asked for while the
// bubble is not laid out in a window.
Item {
    id: gesture

    // The row (a ChatRowBase) whose message this is, and the bubble pressed.
    property Item row: null
    property Item bubble: parent
    property bool isSelf: false
    property bool withPointer: false
    // (x, y) in the bubble → the translated text shown there, or "".
    property var translatedTextAt: null
    // The press that is ending was a long press: the bubble's own tap handler lets it go.
    property bool longPressed: false

    anchors.fill: parent

    function report(position) {
        if (!row || !row.pageState || !bubble || !bubble.Window.window || bubble.width <= 0
                || bubble.height <= 0)
            return
        const topLeft = bubble.mapToItem(null, 0, 0)
        const rect = Qt.rect(topLeft.x, topLeft.y, bubble.width, bubble.height)
        let pointer = undefined
        let translated = ""
        if (withPointer) {
            pointer = gesture.mapToItem(null, position.x, position.y)
            const local = gesture.mapToItem(bubble, position.x, position.y)
            if (translatedTextAt)
                translated = translatedTextAt(local.x, local.y) || ""
        }
        row.pageState.requestMessageMenu(row.index, rect, isSelf, pointer, translated)
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onPressedChanged: {
            if (pressed)
                gesture.longPressed = false
        }
        onLongPressed: {
            gesture.longPressed = true
            gesture.report(point.position)
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => gesture.report(eventPoint.position)
    }
}
