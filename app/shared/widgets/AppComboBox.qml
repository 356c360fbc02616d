import QtQuick
import QtQuick.Controls.Material

// A combo box whose list lies on a card that every renderer draws, with entries that do not
// ripple.
ComboBox {
    id: control

    delegate: AppMenuItem {
        required property var model
        required property int index

        width: ListView.view.width
        text: model[control.textRole || "modelData"]
        Material.foreground: control.currentIndex === index ? control.Material.accent
                                                            : control.Material.foreground
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }
    popup.background: PopupCard {
        color: control.Material.dialogColor
    }
}
