import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.Favorites
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The user's favourites: the header (by mode), the search field, the type tabs, then a spinner,
// the error with Retry, the empty view or the list; in multi-select the action bar at the bottom.
// Pulling the list down reloads it; nearing its end loads the next page.
Page {
    id: page
    objectName: "favoritesPage"

    property bool selectMode: false
    property bool embedded: false
    // How far the list must be pulled down to reload.
    readonly property int pullDistance: 64
    readonly property alias pageState: favoritesState

    FavoritesPageState {
        id: favoritesState
        selectMode: page.selectMode
        embedded: page.embedded
    }

    background: Rectangle {
        color: AppTheme.white
    }

    header: Column {
        width: page.width

        Item {
            width: parent.width
            height: 56

            AppButton {
                objectName: "cancelMultiSelectButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 96
                visible: favoritesState.multiSelect
                variant: AppButtonVariant.Text
                label: AppTexts.texts.text("favoritesCancel")
                pressAction: () => favoritesState.cancelMultiSelect()
            }

            AppButton {
                objectName: "backButton"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: favoritesState.showsBack
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/common/arrow_back.svg"
                pressAction: () => favoritesState.back()
            }

            AppText {
                objectName: "pageTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * 104)
                text: favoritesState.title
                variant: AppTextVariant.AppBar
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }

            AppButton {
                objectName: "addNoteButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: favoritesState.showsAdd
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/favorites/add_circle.svg"
                pressAction: () => favoritesState.addNote()
            }
        }

        Rectangle {
            x: 16
            width: parent.width - 32
            height: 36
            radius: 8
            color: AppTheme.secondaryContainer

            FavoriteIcon {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                size: 18
                iconName: "search"
            }

            TextField {
                id: searchField
                objectName: "searchField"
                anchors.left: searchIcon.right
                anchors.leftMargin: 4
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                topPadding: 0
                bottomPadding: 0
                leftPadding: 4
                rightPadding: 4
                verticalAlignment: TextInput.AlignVCenter
                background: null
                font.pixelSize: 14
                placeholderText: AppTexts.texts.text("favoritesSearchHint")
                text: favoritesState.searchText
                onTextEdited: favoritesState.searchEdited(text)
            }
        }

        FavoritesTypeTabs {
            objectName: "typeTabs"
            width: parent.width
            current: favoritesState.typeFilter
            onChosen: type => favoritesState.selectTab(type)
        }

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.border
        }
    }

    // Made when multi-select first starts.
    footer: Loader {
        active: favoritesState.multiSelect

        sourceComponent: FavoritesActionBar {
            objectName: "actionBar"
            active: favoritesState.selectedCount > 0
            canForward: favoritesState.canForward
            onForwardRequested: favoritesState.forwardSelected(page)
            onDeleteRequested: favoritesState.deleteSelected(page)
        }
    }

    AppSpinner {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        size: 28
        visible: favoritesState.body === FavoritesPageState.Loading
    }

    Column {
        objectName: "errorView"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: favoritesState.body === FavoritesPageState.Error

        AppText {
            objectName: "errorText"
            width: parent.width
            textAlign: Text.AlignHCenter
            text: favoritesState.errorText
            variant: AppTextVariant.Hint
        }

        AppButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: AppButtonVariant.Secondary
            label: AppTexts.texts.text("favoritesRetry")
            pressAction: () => favoritesState.refresh()
        }
    }

    Column {
        objectName: "emptyView"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        visible: favoritesState.body === FavoritesPageState.Empty

        FavoriteIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 48
            iconName: "star_outline"
        }

        AppText {
            width: parent.width
            textAlign: Text.AlignHCenter
            text: AppTexts.texts.text("favoritesEmpty")
            variant: AppTextVariant.Hint
        }
    }

    ListView {
        id: list
        objectName: "favoritesList"
        anchors.fill: parent
        visible: favoritesState.body === FavoritesPageState.List
        model: favoritesState.items
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        WheelStepScroller {
            flickable: list
        }

        // After the change has settled: asking for a page changes the list's own footer.
        function reportPosition() {
            Qt.callLater(() => favoritesState.scrolled(contentY - originY, contentHeight - height))
        }

        onContentYChanged: reportPosition()
        onContentHeightChanged: reportPosition()
        onHeightChanged: reportPosition()
        onDragEnded: if (verticalOvershoot < -page.pullDistance) favoritesState.refresh()

        delegate: Column {
            id: entry

            required property int index
            required property string kind
            required property string summary
            required property string origin
            required property string timeText
            required property url thumbnailUrl
            required property bool selected

            width: ListView.view.width

            FavoriteTile {
                id: tile
                objectName: "favoriteRow"
                width: parent.width
                kind: entry.kind
                summary: entry.summary
                origin: entry.origin
                timeText: entry.timeText
                thumbnailUrl: entry.thumbnailUrl
                selectable: favoritesState.multiSelect
                selected: entry.selected
                onTapped: favoritesState.tapRow(entry.index, page)
                onMenuRequested: (x, y) => {
                    if (favoritesState.rowHasMenu()) {
                        itemMenu.active = true
                        itemMenu.item.showAt(tile, x, y, entry.index)
                    }
                }
            }

            Rectangle {
                x: 16
                width: parent.width - 16
                height: 1
                color: AppTheme.border
            }
        }

        footer: Item {
            width: ListView.view.width
            height: favoritesState.loadingMore ? 56 : 0

            AppSpinner {
                objectName: "loadingMoreIndicator"
                anchors.centerIn: parent
                visible: favoritesState.loadingMore
            }
        }
    }

    // Made when a row first asks for it.
    Loader {
        id: itemMenu
        active: false

        sourceComponent: FavoriteItemMenu {
            canForward: favoritesState.canForward
            onChosen: (row, action) => favoritesState.runMenuAction(row, action, page)
        }
    }
}
