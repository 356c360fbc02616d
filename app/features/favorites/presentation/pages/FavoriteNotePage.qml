import QtQuick
import QtQuick.Controls.Material
import Varmesh.Favorites
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// A note: one text field that saves itself 800 ms after the user stops, with the save status at
// the header's right and, near the length limit, a counter under the field. The back arrow saves
// what is left, waits and answers whether a stored note exists; text that could not be stored is
// left only when the user discards it.
Page {
    id: page
    objectName: "favoriteNotePage"

    property var existing: undefined
    property bool embedded: false
    readonly property alias pageState: noteState

    FavoriteNotePageState {
        id: noteState
        existing: page.existing
        embedded: page.embedded
    }

    background: Rectangle {
        color: AppTheme.white
    }

    header: Item {
        implicitHeight: 56

        AppButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => noteState.back(page)
        }

        AppText {
            objectName: "pageTitle"
            anchors.centerIn: parent
            text: AppTexts.texts.text("favoriteNoteTitle")
            variant: AppTextVariant.AppBar
        }

        AppText {
            objectName: "saveStatus"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: noteState.statusText
            variant: AppTextVariant.Caption
            textColor: noteState.status === FavoriteNotePageState.Failed
                       || noteState.status === FavoriteNotePageState.TooLong ? AppTheme.error
                                                                            : AppTheme.tertiaryText
            wrapMode: Text.NoWrap
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.border
        }
    }

    footer: Item {
        implicitHeight: counter.visible ? counter.implicitHeight + 16 : 0

        AppText {
            id: counter
            objectName: "lengthCounter"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            visible: noteState.counterText.length > 0
            text: noteState.counterText
            variant: AppTextVariant.Caption
            textColor: noteState.overLimit ? AppTheme.error : AppTheme.tertiaryText
        }
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 16
        contentWidth: availableWidth

        TextArea {
            id: field
            objectName: "noteField"
            background: null
            wrapMode: TextEdit.Wrap
            font.pixelSize: 15
            placeholderText: AppTexts.texts.text("favoriteNoteHint")
            focus: false
            // Given once: what the user types is never replaced by the page.
            Component.onCompleted: text = noteState.initialText
            onTextChanged: noteState.edited(text)
            onCursorPositionChanged: noteState.edited(text)
            onSelectedTextChanged: noteState.edited(text)
        }
    }
}
