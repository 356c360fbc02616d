import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Every shared component on one page, in the interface language, for looking at them.
Rectangle {
    id: gallery

    readonly property var samples: ({
        zh: { person: "王小明", group: "项目小组", text: "你好，世界！这是一段示例文字。",
              long: "这是一条很长的提示消息，用来查看文字在三行之后是否以省略号结束。它会继续写下去，直到超出三行为止。" },
        ru: { person: "Анна Смирнова", group: "Команда проекта", text: "Привет, мир! Это пример текста.",
              long: "Это очень длинное сообщение, чтобы проверить, что текст после третьей строки обрезается многоточием. Оно продолжается дальше." },
        en: { person: "Anna Smith", group: "Project team", text: "Hello, world! This is sample text.",
              long: "This is a very long message to check that the text ends in an ellipsis after its third line. It goes on and on." }
    })
    readonly property var sample: samples[AppTexts.language] || samples.en
    readonly property var variants: [
        ["titleLarge", AppTextVariant.TitleLarge], ["subtitle", AppTextVariant.Subtitle],
        ["bodyLarge", AppTextVariant.BodyLarge], ["body", AppTextVariant.Body],
        ["label", AppTextVariant.Label], ["caption", AppTextVariant.Caption],
        ["hint", AppTextVariant.Hint], ["appBar", AppTextVariant.AppBar],
        ["brand", AppTextVariant.Brand]
    ]

    function members(count) {
        const names = [sample.person, "Boris", "Вера", "李雷", "Emma"]
        return names.slice(0, count).map(name => ({ displayName: name, faceUrl: "" }))
    }

    color: AppTheme.pageBackground
    Material.theme: Material.Light
    Material.accent: AppTheme.brand
    Material.primary: AppTheme.brand
    Material.foreground: AppTheme.ink

    component Section: ColumnLayout {
        property string title
        default property alias content: body.data
        spacing: 8
        AppText {
            text: parent.title
            variant: AppTextVariant.Caption
        }
        ColumnLayout {
            id: body
            spacing: 8
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 32

        Section {
            title: "AppText"
            Layout.alignment: Qt.AlignTop
            Repeater {
                model: gallery.variants
                AppText {
                    required property var modelData
                    text: modelData[0] + " · " + gallery.sample.text
                    variant: modelData[1]
                }
            }
            AppText {
                span: "<b>span</b> · <i>" + gallery.sample.text + "</i>"
                variant: AppTextVariant.Body
            }
            AppText {
                builder: texts => "builder · " + texts.text("privacyConsentAgree")
                variant: AppTextVariant.Label
                textColor: AppTheme.brand
            }
            AppText {
                Layout.preferredWidth: 300
                text: "maxLines 2 · " + gallery.sample.long
                variant: AppTextVariant.Hint
                maxLines: 2
                overflow: Text.ElideRight
            }
        }

        Section {
            title: "AppButton"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 320
            AppButton {
                Layout.fillWidth: true
                expand: true
                labelBuilder: texts => texts.text("privacyConsentAgree")
                pressAction: () => AppToast.success(gallery, gallery.sample.text)
            }
            AppButton {
                Layout.fillWidth: true
                expand: true
                variant: AppButtonVariant.Secondary
                labelBuilder: texts => texts.text("privacyConsentDisagree")
                pressAction: () => {}
            }
            RowLayout {
                spacing: 8
                AppButton { label: "primary"; pressAction: () => {} }
                AppButton { label: "loading"; loading: true; pressAction: () => {} }
                AppButton { label: "disabled" }
            }
            RowLayout {
                spacing: 8
                AppButton {
                    variant: AppButtonVariant.Secondary
                    label: "secondary"
                    pressAction: () => {}
                }
                AppButton {
                    variant: AppButtonVariant.Secondary
                    label: "loading"
                    loading: true
                    pressAction: () => {}
                }
            }
            RowLayout {
                spacing: 8
                AppButton {
                    variant: AppButtonVariant.Text
                    labelBuilder: texts => texts.text("appUpdateLater")
                    pressAction: () => {}
                }
                AppButton {
                    variant: AppButtonVariant.Text
                    label: "loading"
                    loading: true
                    pressAction: () => {}
                }
                AppButton {
                    variant: AppButtonVariant.Inline
                    labelBuilder: texts => texts.text("privacyConsentTermsOfService")
                    pressAction: () => {}
                }
                AppButton {
                    variant: AppButtonVariant.Icon
                    icon.source: "qrc:/assets/icons/common/close.svg"
                    pressAction: () => {}
                }
                AppButton {
                    variant: AppButtonVariant.Icon
                    icon.source: "qrc:/assets/icons/common/arrow_back.svg"
                    loading: true
                    pressAction: () => {}
                }
            }

            AppText {
                Layout.topMargin: 16
                text: "KeyboardDismissScope"
                variant: AppTextVariant.Caption
            }
            KeyboardDismissScope {
                Layout.fillWidth: true
                implicitHeight: 64
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: AppTheme.surface
                    border.color: AppTheme.border
                    TextField {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: 12
                        placeholderText: gallery.sample.text
                    }
                }
            }

            AppText {
                Layout.topMargin: 16
                text: "DesktopContentFrame (420 wide at most)"
                variant: AppTextVariant.Caption
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 56
                color: AppTheme.border
                DesktopContentFrame {
                    anchors.fill: parent
                    Rectangle {
                        implicitHeight: 40
                        radius: 8
                        color: AppTheme.surface
                        AppText {
                            anchors.centerIn: parent
                            text: gallery.sample.text
                            variant: AppTextVariant.Label
                        }
                    }
                }
            }
        }

        Section {
            title: "AppAvatar"
            Layout.alignment: Qt.AlignTop
            RowLayout {
                spacing: 12
                AppAvatar { displayName: gallery.sample.person; size: 36; radius: 6 }
                AppAvatar {
                    displayName: gallery.sample.person
                    size: 56
                    radius: 12
                    textVariant: AppTextVariant.BodyLarge
                }
                AppAvatar {
                    displayName: "  ёлка"
                    size: 72
                    radius: 16
                    backgroundColor: "#DDDDDD"
                    textVariant: AppTextVariant.Subtitle
                }
                AppAvatar { displayName: ""; size: 48; radius: 8 }
                AppAvatar {
                    localImagePath: ":/assets/icons/tray/tray_icon.png"
                    displayName: gallery.sample.person
                    size: 48
                    radius: 8
                }
                AppAvatar {
                    imageUrl: "qrc:/missing.png"
                    displayName: "failed"
                    size: 48
                    radius: 8
                }
            }

            AppText {
                Layout.topMargin: 16
                text: "GroupCompositeAvatar (0 to 5 members)"
                variant: AppTextVariant.Caption
            }
            RowLayout {
                spacing: 16
                Repeater {
                    model: 6
                    GroupCompositeAvatar {
                        required property int index
                        members: gallery.members(index)
                        groupName: gallery.sample.group
                        scale: 1.5
                        Layout.margins: 10
                    }
                }
            }

            AppText {
                Layout.topMargin: 16
                text: "AppLoadingView"
                variant: AppTextVariant.Caption
            }
            Rectangle {
                implicitWidth: 320
                implicitHeight: 200
                color: AppTheme.pageBackground
                border.color: AppTheme.border
                AppLoadingView {
                    anchors.fill: parent
                    label: "Kestrivo"
                }
            }

            AppText {
                Layout.topMargin: 16
                text: "AppToast (success, info, error)"
                variant: AppTextVariant.Caption
            }
            RowLayout {
                spacing: 8
                AppButton {
                    variant: AppButtonVariant.Secondary
                    label: "success"
                    pressAction: () => AppToast.success(gallery, gallery.sample.text)
                }
                AppButton {
                    variant: AppButtonVariant.Secondary
                    label: "info"
                    pressAction: () => AppToast.info(gallery, gallery.sample.text)
                }
                AppButton {
                    variant: AppButtonVariant.Secondary
                    label: "error"
                    pressAction: () => AppToast.error(gallery, gallery.sample.long)
                }
            }
        }
    }
}
