import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Varmesh.Auth
import Varmesh.L10n
import Varmesh.Legal
import Varmesh.Router
import Varmesh.Sheets
import Varmesh.Theme
import Varmesh.Widgets

// The sign-in page: a QR code to scan with the phone app (the default), or phone number and
// password. The router leaves the page by itself once the user is signed in.
Page {
    id: page

    readonly property alias pageState: pageState

    LoginPageState {
        id: pageState

        onToastError: message => AppToast.error(page, message)
    }

    background: Rectangle {
        color: "white"
    }

    KeyboardDismissScope {
        anchors.fill: parent

        Flickable {
            id: scroller

            WheelStepScroller {
                flickable: scroller
            }

            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, content.implicitHeight + 2 * 32)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content

                width: Math.min(scroller.width - 2 * 24, 420)
                x: (scroller.width - width) / 2
                y: Math.max(32, (scroller.contentHeight - implicitHeight) / 2)
                spacing: 0

                AppText {
                    objectName: "title"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: AppTexts.texts.text("authLoginTitle")
                    textStyle: FormStyles.pageTitle
                }

                // The two ways to sign in; the selected one is raised.
                Rectangle {
                    id: switcher

                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    implicitHeight: 40
                    radius: 10
                    color: "#F1F3F6"

                    Rectangle {
                        id: thumb

                        y: 3
                        x: 3 + (pageState.mode === LoginPageState.Password ? (switcher.width - 6) / 2 : 0)
                        width: (switcher.width - 6) / 2
                        height: switcher.height - 6
                        radius: 8
                        color: "white"

                        Behavior on x {
                            NumberAnimation {
                                duration: 200
                                easing.type: Easing.OutCubic
                            }
                        }

                        SoftShadow {
                            z: -1
                            anchors.fill: parent
                            radius: parent.radius
                            blur: 6
                            offsetY: 1
                            color: "#1A18181C"
                        }
                    }

                    Row {
                        anchors.fill: parent
                        anchors.margins: 3

                        Repeater {
                            model: [
                                { mode: LoginPageState.Qr, key: "authLoginTabQr", name: "qrTab" },
                                { mode: LoginPageState.Password, key: "authLoginTabPassword", name: "passwordTab" }
                            ]

                            Item {
                                required property var modelData

                                objectName: modelData.name
                                width: (switcher.width - 6) / 2
                                height: switcher.height - 6

                                AppText {
                                    anchors.centerIn: parent
                                    text: AppTexts.texts.text(parent.modelData.key)
                                    textStyle: pageState.mode === parent.modelData.mode
                                               ? FormStyles.segmentSelected
                                               : FormStyles.segmentUnselected
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: {
                                        page.forceActiveFocus()
                                        pageState.selectMode(parent.modelData.mode)
                                    }
                                }
                            }
                        }
                    }
                }

                Loader {
                    objectName: "qrPanel"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 28
                    active: pageState.mode === LoginPageState.Qr
                    visible: active
                    sourceComponent: QrLoginPanel {}
                }

                ColumnLayout {
                    objectName: "passwordForm"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    visible: pageState.mode === LoginPageState.Password
                    spacing: 0

                    PhoneNumberField {
                        id: phoneField

                        objectName: "phoneField"
                        Layout.fillWidth: true
                        countryCode: pageState.countryCode
                        countryCodes: pageState.countryCodes
                        countryLabel: pageState.countryLabel
                        errorText: pageState.phoneError
                        onCountryChosen: code => pageState.countryCode = code
                        onTextChanged: pageState.phone = text
                        onActionTriggered: passwordField.input.forceActiveFocus()
                    }

                    FormTextField {
                        id: passwordField

                        objectName: "passwordField"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        label: AppTexts.texts.text("authPasswordLabel")
                        hint: AppTexts.texts.text("authPasswordHint")
                        hidden: pageState.passwordHidden
                        errorText: pageState.passwordError
                        keyboardAction: "done"
                        onTextChanged: pageState.password = text
                        onActionTriggered: pageState.signIn()
                        trailing: Component {
                            AppToolButton {
                                implicitWidth: 32
                                implicitHeight: 32
                                padding: 0
                                onClicked: pageState.passwordHidden = !pageState.passwordHidden
                                contentItem: PasswordEyeIcon {
                                    crossed: pageState.passwordHidden
                                }
                            }
                        }

                        Connections {
                            target: pageState

                            // A switch of modes clears the password.
                            function onModeChanged() {
                                passwordField.text = pageState.password
                            }
                        }
                    }

                    AbstractButton {
                        objectName: "forgotPassword"
                        Layout.alignment: Qt.AlignRight
                        Layout.topMargin: 4
                        padding: 6
                        contentItem: AppText {
                            text: AppTexts.texts.text("authForgotPassword")
                            textStyle: FormStyles.link
                        }
                        onClicked: AppRouter.push("/forgot-password")

                        HoverHandler {
                            cursorShape: Qt.PointingHandCursor
                        }
                    }

                    AppText {
                        objectName: "errorText"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        visible: pageState.errorText.length > 0
                        text: pageState.errorText
                        textStyle: FormStyles.error
                    }

                    AgreementCheckboxRow {
                        objectName: "agreement"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        checked: pageState.agreementAccepted
                        onToggled: checked => pageState.agreementAccepted = checked
                        onTermsRequested: AgreementNavigation.openTermsOfService()
                        onPrivacyRequested: AgreementNavigation.openPrivacyPolicy()
                    }

                    AuthGradientButton {
                        objectName: "signInButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        label: AppTexts.texts.text("authSignIn")
                        busy: pageState.submitting
                        onSubmitted: {
                            page.forceActiveFocus()
                            pageState.signIn()
                        }
                    }

                    AppText {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        horizontalAlignment: Text.AlignHCenter
                        text: AppTexts.texts.text("authDesktopRegistrationFooter")
                        textStyle: FormStyles.footerHint
                    }
                }
            }
        }
    }

    // The interface language, in the top right corner.
    AbstractButton {
        objectName: "languageButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        padding: 6
        hoverEnabled: true

        background: Rectangle {
            radius: 8
            color: parent.hovered ? "#F1F3F6" : "transparent"
        }

        contentItem: Row {
            spacing: 6

            GlobeIcon {
                anchors.verticalCenter: parent.verticalCenter
            }

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: pageState.languageName
                textStyle: FormStyles.segmentSelected
            }
        }

        onClicked: ChoiceSheet.show(page, value => pageState.setLanguage(value),
                                             pageState.languageOptions, pageState.languageCode,
                                             AppTexts.texts.text("authInterfaceLanguage"))
    }
}
