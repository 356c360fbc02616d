import QtQuick
import Varmesh.Profile
import Varmesh.Theme

// The grey chevron at the end of a settings row.
ProfileIcon {
    iconName: "chevron_right"
    size: 16
    color: AppTheme.tertiaryText
}
