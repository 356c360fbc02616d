import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Theme
import Varmesh.Widgets

// The update-check row: a manual check of the update service; disabled while it runs.
ProfileSettingsTile {
    id: tile

    icon: "system_update"
    title: AppTexts.texts.text("profileCheckUpdates")
    tapAction: tileState.busy ? null : () => tileState.check(tile)
    trailing: Component {
        RowLayout {
            spacing: 4

            AppText {
                objectName: "versionLabel"
                visible: text.length > 0
                text: tileState.versionLabel
                variant: AppTextVariant.Caption
                textColor: AppTheme.tertiaryText
            }

            ProfileSettingsChevron {}
        }
    }

    CheckUpdateTileState {
        id: tileState

        onToastInfo: message => AppToast.info(tile, message)
        onToastSuccess: message => AppToast.success(tile, message)
        onToastError: message => AppToast.error(tile, message)
    }
}
