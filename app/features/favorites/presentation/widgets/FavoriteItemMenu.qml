import QtQuick
import QtQuick.Controls.Material
import Varmesh.Favorites
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The menu of one favourite, opened where the row was pressed: "Forward" (only while the
// program can forward favourites), "Select", a divider and "Delete". Dismissing it chooses
// nothing.
AppMenu {
    id: menu
    objectName: "favoriteItemMenu"

    property int row: -1
    property bool canForward: false

    signal chosen(int row, int action)

    // Opens the menu for `row` at (x, y) of `item`.
    function showAt(item, x, y, row) {
        menu.row = row
        popup(item, x, y)
    }

    AppMenuItem {
        objectName: "forwardEntry"
        text: AppTexts.texts.text("favoritesForward")
        visible: menu.canForward
        height: visible ? implicitHeight : 0
        onTriggered: menu.chosen(menu.row, FavoritesPageState.Forward)
    }
    AppMenuItem {
        objectName: "selectEntry"
        text: AppTexts.texts.text("favoritesSelect")
        onTriggered: menu.chosen(menu.row, FavoritesPageState.Select)
    }
    MenuSeparator {}
    AppMenuItem {
        objectName: "deleteEntry"
        text: AppTexts.texts.text("favoritesDelete")
        Material.foreground: AppTheme.error
        onTriggered: menu.chosen(menu.row, FavoritesPageState.Delete)
    }
}
