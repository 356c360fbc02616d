import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Widgets

// The agreement: a compact teal checkbox and the sentence with the two agreement links. Only
// the checkbox toggles; the links open the agreements, the rest of the sentence does nothing.
RowLayout {
    id: root

    property bool checked: false

    signal toggled(bool checked)
    signal termsRequested()
    signal privacyRequested()

    spacing: 2

    AppCheckBox {
        id: box
        objectName: "agreementBox"

        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        padding: 0
        checked: root.checked
        Material.accent: FormStyles.teal
        onToggled: root.toggled(checkState === Qt.Checked)
    }

    AppText {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        textStyle: FormStyles.agreement
        textFormat: Text.StyledText
        linkColor: FormStyles.teal
        text: {
            const texts = AppTexts.texts
            const escape = value => value.replace(/&/g, "&amp;").replace(/</g, "&lt;")
            return escape(texts.text("authAgreementPrefix"))
                   + "<a href=\"terms\">" + escape(texts.text("authAgreementTerms")) + "</a>"
                   + escape(texts.text("authAgreementJoin"))
                   + "<a href=\"privacy\">" + escape(texts.text("authAgreementPrivacy")) + "</a>"
        }
        onLinkActivated: link => link === "terms" ? root.termsRequested() : root.privacyRequested()

        HoverHandler {
            cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
