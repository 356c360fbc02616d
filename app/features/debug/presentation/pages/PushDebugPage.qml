import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Debug
import Varmesh.Theme
import Varmesh.Widgets

// The push diagnostics page, in Chinese only: platform, push registration id, registration by
// hand, the prompt reset, instructions and the page's own log.
Page {
    id: page

    PushDebugPageState {
        id: pageState
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.pageBackground

        AppButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => {
                if (page.StackView.view)
                    page.StackView.view.pop()
            }
        }

        AppText {
            objectName: "pageTitle"
            anchors.centerIn: parent
            text: "推送调试工具"
            variant: AppTextVariant.AppBar
        }

        AppButton {
            objectName: "clearLogButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/debug/delete_sweep.svg"
            ToolTip.visible: hovered
            ToolTip.text: "清空日志"
            pressAction: () => pageState.clearLog()
        }
    }

    component Card: Rectangle {
        default property alias content: cardColumn.data
        property string title: ""

        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 32
        radius: 12
        color: AppTheme.surface

        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            AppText {
                text: title
                variant: AppTextVariant.Subtitle
            }
        }
    }

    component InfoRow: RowLayout {
        property string label: ""
        property string value: ""

        Layout.fillWidth: true
        spacing: 12

        AppText {
            text: label
            textColor: AppTheme.secondaryText
        }

        AppText {
            Layout.fillWidth: true
            text: value
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 12

            Item {
                Layout.preferredHeight: 4
            }

            Card {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: "平台信息"

                InfoRow {
                    label: "系统"
                    value: pageState.osName
                }

                InfoRow {
                    label: "版本"
                    value: pageState.osVersion
                }
            }

            Card {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: "推送 Token"

                BusyIndicator {
                    objectName: "loadingIndicator"
                    visible: pageState.loading
                    running: visible
                    Material.accent: AppTheme.brand
                }

                AppText {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    visible: !pageState.loading && pageState.errorText !== ""
                    text: pageState.errorText
                    textColor: AppTheme.error
                    wrapMode: Text.Wrap
                }

                AppText {
                    objectName: "noTokenText"
                    visible: !pageState.loading && pageState.errorText === ""
                             && !pageState.hasRegistrationId
                    text: "未获取到 Token"
                    textColor: AppTheme.warningMark
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: !pageState.loading && pageState.errorText === ""
                             && pageState.hasRegistrationId
                    spacing: 8

                    TextEdit {
                        objectName: "registrationId"
                        Layout.fillWidth: true
                        text: pageState.registrationId
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: "monospace"
                        color: AppTheme.ink
                    }

                    RowLayout {
                        spacing: 8

                        AppButton {
                            objectName: "copyButton"
                            variant: AppButtonVariant.Secondary
                            label: "复制 Token"
                            pressAction: () => pageState.copyRegistrationId()
                        }

                        AppButton {
                            objectName: "refreshButton"
                            variant: AppButtonVariant.Secondary
                            label: "刷新"
                            pressAction: () => pageState.reload()
                        }
                    }
                }

                RowLayout {
                    spacing: 8

                    AppButton {
                        objectName: "registerButton"
                        label: pageState.registering ? "注册中..." : "手动注册推送"
                        enabled: !pageState.registering
                        pressAction: () => pageState.registerByHand()
                    }

                    AppButton {
                        objectName: "resetPromptButton"
                        variant: AppButtonVariant.Secondary
                        label: "重置引导弹窗"
                        pressAction: () => pageState.resetPermissionPrompt()
                    }
                }
            }

            Card {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: "使用说明"

                Repeater {
                    model: ["确保已登录并进入过消息页（IM 已连接）", "点击「手动注册推送」，查看下方日志",
                        "查看 RegistrationID：非空 = 注册成功", "注册成功后，把 App 切到后台再收消息"]

                    AppText {
                        required property int index
                        required property string modelData
                        Layout.fillWidth: true
                        text: (index + 1) + ". " + modelData
                        wrapMode: Text.Wrap
                    }
                }

                Repeater {
                    model: ["iOS 前台默认不展示横幅，必须切到后台/杀掉 App 才能看到",
                        "证书环境必须与安装方式匹配：Debug=开发证书，TestFlight/商店=生产证书",
                        "「重置引导弹窗」会清空权限询问记录，回到消息页会重新弹窗"]

                    AppText {
                        required property string modelData
                        Layout.fillWidth: true
                        text: "💡 提示: " + modelData
                        textColor: AppTheme.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
            }

            Card {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: "操作日志"

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    radius: 8
                    color: AppTheme.pageBackground

                    AppText {
                        objectName: "emptyLogText"
                        anchors.centerIn: parent
                        visible: pageState.logLines.length === 0
                        text: "暂无日志"
                        textColor: AppTheme.tertiaryText
                    }

                    ScrollView {
                        anchors.fill: parent
                        anchors.margins: 8
                        visible: pageState.logLines.length > 0

                        TextEdit {
                            objectName: "logText"
                            width: parent.width
                            text: pageState.logLines.join("\n")
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: AppTheme.ink
                        }
                    }
                }
            }

            Item {
                Layout.preferredHeight: 16
            }
        }
    }
}
