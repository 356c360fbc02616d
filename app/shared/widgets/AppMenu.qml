import QtQuick
import QtQuick.Controls.Material

// A menu on a card that every renderer draws, with entries that do not ripple.
Menu {
    id: menu

    delegate: AppMenuItem {}
    background: PopupCard {
        implicitHeight: menu.Material.menuItemHeight
        color: menu.Material.dialogColor
    }
}
