import QtQuick
import QtQuick.Controls.Material
import Varmesh.Theme
import Varmesh.Widgets

// Asks whether to switch the backend environment; answers true only for "切换并登出".
AppDialog {
    id: dialog

    property string environmentLabel: ""

    answer: false
    titleText: "切换环境"

    AppText {
        width: parent ? parent.width : implicitWidth
        text: "将切换到「" + dialog.environmentLabel
              + "」。\n\n当前账号会被登出，需要重新登录。不同环境的账号数据互不相通。"
        variant: AppTextVariant.Body
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            variant: AppButtonVariant.Text
            label: "取消"
            pressAction: () => dialog.closeWith(false)
        },
        AppButton {
            objectName: "confirmButton"
            variant: AppButtonVariant.Text
            child: Component {
                AppText {
                    text: "切换并登出"
                    textColor: AppTheme.error
                }
            }
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
