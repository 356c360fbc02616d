import QtQuick
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Learn
import Varmesh.Theme
import Varmesh.Widgets

// One scenario of the learn page: its icon in a tinted rounded square and its title below, at
// most two lines.
ItemDelegate {
    id: card

    property string title
    property url iconSource

    padding: 12
    background: Rectangle {
        radius: 16
        color: card.down ? AppTheme.primaryContainer : AppTheme.white
        border.color: AppTheme.border
    }

    contentItem: ColumnLayout {
        spacing: 12

        Item {
            Layout.fillHeight: true
        }

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 56
            implicitHeight: 56
            radius: 14
            color: AppTheme.primaryContainer

            IconImage {
                anchors.centerIn: parent
                source: card.iconSource
                sourceSize: Qt.size(30, 30)
                color: AppTheme.brand
            }
        }

        AppText {
            objectName: "cardTitle"
            Layout.fillWidth: true
            text: card.title
            textAlign: Text.AlignHCenter
            wrapMode: Text.Wrap
            maxLines: 2
            overflow: Text.ElideRight
            variant: AppTextVariant.Label
            textColor: AppTheme.ink
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
