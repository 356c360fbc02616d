import QtQuick
import Varmesh.Notifications

// The banners over everything in the window, across its width less 8 on each side, at
// its top. Every banner lies at the same place, the newest on top.
Item {
    id: root
    objectName: "notificationBannerOverlay"

    readonly property var presenter: NotificationBannerPresenter

    anchors.fill: parent
    z: 1000

    Component.onCompleted: presenter.attachOverlay(root)
    Component.onDestruction: presenter.detachOverlay(root)

    Repeater {
        model: root.presenter

        NotificationBanner {
            required property int bannerId

            objectName: "notificationBanner"
            x: 8
            y: 8
            width: root.width - 16
            slideDuration: root.presenter.slideDuration
            onTapped: root.presenter.tap(bannerId)
            onDismissed: root.presenter.dismiss(bannerId)
        }
    }
}
