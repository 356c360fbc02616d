import QtQuick
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Nobody found: a person-off icon, "User not found" and the hint to check the input, centred.
ColumnLayout {
    objectName: "userSearchNotFound"
    spacing: 8

    IconImage {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 56
        Layout.preferredHeight: 56
        sourceSize: Qt.size(56, 56)
        source: "qrc:/assets/icons/contacts/person_off.svg"
        color: AppTheme.tertiaryText
    }

    AppText {
        Layout.fillWidth: true
        text: AppTexts.texts.text("userSearchNotFound")
        variant: AppTextVariant.BodyLarge
        horizontalAlignment: Text.AlignHCenter
    }

    AppText {
        Layout.fillWidth: true
        text: AppTexts.texts.text("userSearchNotFoundHint")
        variant: AppTextVariant.Caption
        textColor: AppTheme.secondaryText
        horizontalAlignment: Text.AlignHCenter
    }
}
