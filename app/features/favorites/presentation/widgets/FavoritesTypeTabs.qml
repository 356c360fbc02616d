import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Five equal tabs: All, Notes, Text, Images, Files. The tab of `current` is bold in teal, the
// others regular grey; a tap reports the tab's type ("" for all), also for the current one.
Item {
    id: tabs

    property string current: ""

    signal chosen(string type)

    implicitHeight: 44

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: [
                { type: "", label: "favoritesTabAll" },
                { type: "note", label: "favoritesTabNotes" },
                { type: "text", label: "favoritesTabText" },
                { type: "image", label: "favoritesTabImages" },
                { type: "file", label: "favoritesTabFiles" }
            ]

            delegate: Item {
                id: tab

                required property var modelData
                readonly property bool isCurrent: tabs.current === modelData.type

                objectName: "tab_" + (modelData.type.length > 0 ? modelData.type : "all")
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true

                AppText {
                    anchors.fill: parent
                    anchors.leftMargin: 2
                    anchors.rightMargin: 2
                    textAlign: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: AppTexts.texts.text(tab.modelData.label)
                    variant: AppTextVariant.Body
                    textColor: tab.isCurrent ? AppTheme.brand : AppTheme.secondaryText
                    textStyle: ({ weight: tab.isCurrent ? Font.Bold : Font.Normal })
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: tabs.chosen(tab.modelData.type)
                }
            }
        }
    }
}
