import QtCore
import QtQuick
import QtQuick.Dialogs
import Varmesh.L10n

// The platform's image picker for one image: answers the chosen file's URL, or nothing.
Item {
    id: picker

    signal answered(var answer)

    function open() {
        dialog.open()
    }

    FileDialog {
        id: dialog

        objectName: "avatarFileDialog"
        fileMode: FileDialog.OpenFile
        // The user's own files, not the folder the program was started from (the pictures
        // folder is not there on every system).
        currentFolder: StandardPaths.writableLocation(StandardPaths.HomeLocation)
        nameFilters: [AppTexts.texts.text("openPanelImageFiles")
                      + " (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.heic)"]
        onAccepted: picker.answered(selectedFile)
        onRejected: picker.answered(undefined)
    }
}
