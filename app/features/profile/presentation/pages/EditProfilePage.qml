import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Profile
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// Editing the display name, gender, country or region, bio and avatar. A new avatar is
// uploaded as soon as its crop is confirmed; the profile changes only on "Save".
ProfileSubPage {
    id: page

    readonly property alias pageState: pageState
    readonly property bool busy: pageState.uploading || pageState.saving

    titleText: AppTexts.texts.text("profileEditTitle")
    contentMaxWidth: 480

    EditProfilePageState {
        id: pageState

        embedded: page.embedded
        onToastError: message => AppToast.error(page, message)
        onToastSuccess: message => AppToast.success(page, message)
        onFinished: AppRouter.pop()
    }

    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 96
        implicitHeight: 96

        AppAvatar {
            objectName: "editAvatar"
            anchors.fill: parent
            size: 96
            radius: 12
            imageUrl: pageState.pendingAvatarPath.length > 0 ? "" : pageState.avatarUrl
            localImagePath: pageState.pendingAvatarPath
            displayName: pageState.shownName
        }

        Rectangle {
            anchors.fill: parent
            visible: pageState.uploading
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.35)

            AppSpinner {
                anchors.centerIn: parent
                size: 24
                color: AppTheme.white
            }
        }
    }

    AppButton {
        objectName: "changeAvatarButton"
        Layout.alignment: Qt.AlignHCenter
        variant: AppButtonVariant.Text
        label: AppTexts.texts.text("profileChangeAvatar")
        pressAction: page.busy ? null : () => pageState.pickAvatar(page)
    }

    FormTextField {
        id: nameField

        objectName: "displayNameField"
        Layout.fillWidth: true
        label: AppTexts.texts.text("profileDisplayNameLabel")
        hint: AppTexts.texts.text("profileDisplayNameHint")
        errorText: pageState.displayNameError
        keyboardAction: "next"
        input.maximumLength: 64
        onTextChanged: pageState.displayName = text
        Component.onCompleted: text = pageState.displayName
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        AppText {
            text: AppTexts.texts.text("profileGenderLabel")
            variant: AppTextVariant.Label
        }

        AppComboBox {
            id: genderBox

            objectName: "genderBox"
            Layout.fillWidth: true
            font.pixelSize: FormStyles.fieldInput.pixelSize
            enabled: !page.busy
            model: pageState.genderValues.map(value => AppTexts.texts.text(
                "profileGender" + value.charAt(0).toUpperCase() + value.slice(1)))
            currentIndex: pageState.genderValues.indexOf(pageState.gender)
            displayText: currentIndex < 0 ? AppTexts.texts.text("profileGenderHint") : currentText
            onActivated: index => pageState.gender = pageState.genderValues[index]
            background: Rectangle {
                implicitHeight: 44
                radius: 10
                color: "white"
                border.width: genderBox.activeFocus ? 1.5 : 1.0
                border.color: genderBox.activeFocus ? FormStyles.teal : FormStyles.fieldBorder
            }
        }
    }

    FormTextField {
        objectName: "countryField"
        Layout.fillWidth: true
        label: AppTexts.texts.text("profileCountryLabel")
        hint: AppTexts.texts.text("profileCountryHint")
        errorText: pageState.countryError
        input.maximumLength: 64
        onTextChanged: pageState.country = text
        Component.onCompleted: text = pageState.country
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        AppText {
            text: AppTexts.texts.text("profileBioLabel")
            variant: AppTextVariant.Label
        }

        TextArea {
            id: bioArea

            objectName: "bioField"
            Layout.fillWidth: true
            Layout.minimumHeight: 3 * 22 + 16
            Layout.maximumHeight: 5 * 22 + 16
            wrapMode: TextEdit.Wrap
            leftPadding: 16
            rightPadding: 16
            topPadding: 12
            bottomPadding: 12
            // Framed like the fields above it, not with Material's underline.
            background: Rectangle {
                radius: 10
                color: "white"
                border.width: bioArea.activeFocus ? 1.5 : 1.0
                border.color: bioArea.activeFocus ? FormStyles.teal : FormStyles.fieldBorder
            }
            placeholderText: AppTexts.texts.text("profileBioHint")
            text: pageState.bio
            onTextChanged: {
                if (text.length > 200)
                    remove(200, text.length)
                pageState.bio = text
            }
        }

        AppText {
            Layout.alignment: Qt.AlignRight
            objectName: "bioCounter"
            text: bioArea.text.length + "/200"
            wrapMode: Text.NoWrap
            variant: AppTextVariant.Caption
            textColor: AppTheme.tertiaryText
        }

        AppText {
            visible: pageState.bioError.length > 0
            text: pageState.bioError
            variant: AppTextVariant.Caption
            textColor: AppTheme.error
        }
    }

    AppButton {
        objectName: "saveButton"
        Layout.fillWidth: true
        Layout.topMargin: 8
        expand: true
        loading: pageState.saving
        label: AppTexts.texts.text("profileSave")
        pressAction: page.busy ? null : () => pageState.save()
    }
}
