import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The contacts list until it is built: the title and a line that says the list comes later.
Page {
    id: page
    objectName: "contactsPage"

    property bool embedded: false

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.pageBackground

        AppText {
            anchors.centerIn: parent
            text: AppTexts.texts.text("contacts")
            variant: AppTextVariant.AppBar
        }
    }

    AppText {
        objectName: "contactsLater"
        anchors.centerIn: parent
        width: parent.width - 48
        textAlign: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AppTexts.texts.text("contactsPageLater")
        variant: AppTextVariant.Body
    }
}
