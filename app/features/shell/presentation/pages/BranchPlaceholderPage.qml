import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The first page of a shell branch whose own page is not built yet: a line that says so.
Page {
    id: page
    objectName: "branchPlaceholderPage"

    required property string textKey

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    AppText {
        objectName: "branchPlaceholderText"
        anchors.centerIn: parent
        width: parent.width - 48
        textAlign: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AppTexts.texts.text(page.textKey)
        variant: AppTextVariant.Body
    }
}
