import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Profile
import Varmesh.Theme
import Varmesh.Widgets

// The developer switcher of the backend environment, on test builds only; elsewhere it takes
// no space. Its texts are Chinese in every interface language.
Rectangle {
    id: switcher

    required property ProfilePageState pageState

    visible: pageState.switcherVisible
    implicitHeight: visible ? column.implicitHeight + 2 * 12 : 0
    radius: 12
    color: Qt.rgba(AppTheme.warningMark.r, AppTheme.warningMark.g, AppTheme.warningMark.b, 0.08)
    border.width: 1.5
    border.color: AppTheme.warningMark

    ColumnLayout {
        id: column

        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        RowLayout {
            spacing: 6

            ProfileIcon {
                iconName: "flask"
                size: 18
                color: AppTheme.warningMark
            }

            AppText {
                text: "开发者选项 · 环境切换"
                variant: AppTextVariant.Label
                textStyle: ({ weight: Font.DemiBold })
            }
        }

        AppText {
            text: "仅测试包可见。切换后需重新登录。"
            variant: AppTextVariant.Caption
            textColor: AppTheme.secondaryText
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Repeater {
                model: switcher.pageState.environmentLabels

                delegate: Rectangle {
                    id: option

                    required property int index
                    required property string modelData
                    readonly property bool selected: index === switcher.pageState.currentEnvironment

                    objectName: "environmentOption" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 40
                    radius: 8
                    color: selected ? AppTheme.warningMark : AppTheme.white
                    border.width: 1
                    border.color: AppTheme.warningMark

                    RowLayout {
                        anchors.centerIn: parent
                        spacing: 4

                        ProfileIcon {
                            visible: option.selected
                            iconName: "check"
                            size: 16
                            color: AppTheme.white
                        }

                        AppText {
                            text: option.modelData
                            variant: AppTextVariant.Label
                            textColor: option.selected ? AppTheme.white : AppTheme.warningMark
                            textStyle: option.selected ? ({ weight: Font.Bold }) : null
                        }
                    }

                    TapHandler {
                        enabled: !option.selected
                        onTapped: switcher.pageState.confirmSwitch(switcher, option.index)
                    }
                }
            }
        }

        AppText {
            Layout.fillWidth: true
            text: switcher.pageState.apiBaseUrlLine
            variant: AppTextVariant.Caption
            textColor: AppTheme.secondaryText
            wrapMode: Text.WrapAnywhere
        }

        AppText {
            Layout.fillWidth: true
            text: switcher.pageState.environmentLine
            variant: AppTextVariant.Caption
            textColor: AppTheme.secondaryText
        }

        AppText {
            Layout.fillWidth: true
            visible: switcher.pageState.inconsistentConfig
            text: "⚠️ APP_ENV 与实际接口不一致，选中态以接口为准。请检查 assets/env/.env 里的 APP_ENV 与 API_BASE_URL。"
            variant: AppTextVariant.Caption
            textColor: AppTheme.error
        }
    }
}
