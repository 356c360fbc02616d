import QtQuick
import Varmesh.Chat

// The translation controls over the top left of the messages: the translation button and, in a
// one-to-one chat whose partner's language is known, the partner's language. It also shows the
// chat's translation settings sheet whenever the page asks for it (the button, the composer's
// translation tool), one at a time.
Row {
    id: bar

    required property ChatPageState pageState
    readonly property alias settings: settings

    spacing: 6

    ChatTranslationSettingsState {
        id: settings
        page: bar.pageState
        onSheetRequested: sheetComponent.createObject(bar, { settings: settings }).open()
    }

    Component {
        id: sheetComponent
        ChatTranslationSettingsSheet {
            objectName: "translationSettingsSheet"
            onClosed: destroy()
        }
    }

    ChatTranslationFab {
        objectName: "translationFab"
        enabledLook: settings.autoTranslateOn
        badgeKey: settings.badgeKey
        accessibleKey: settings.accessibleKey
        onTapped: bar.pageState.openTranslationSettings()
    }

    ChatPeerLanguageChip {
        objectName: "peerLanguageChip"
        visible: settings.peerChipShown
        languageKey: settings.peerLanguageKey
    }
}
