import QtQuick
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The idle view's hint, centred, in small grey text.
AppText {
    objectName: "userSearchHint"
    text: AppTexts.texts.text("userSearchIdleHint")
    variant: AppTextVariant.Caption
    textColor: AppTheme.tertiaryText
    horizontalAlignment: Text.AlignHCenter
}
