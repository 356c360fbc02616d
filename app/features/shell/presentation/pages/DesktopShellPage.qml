import QtQuick
import QtQuick.Layouts
import Varmesh.Router
import Varmesh.Shell
import Varmesh.Theme

// The signed-in window's frame, left to right: the navigation rail, its drag handle, the middle
// pane with the current branch (or the contacts list over it), the middle pane's drag handle and
// the detail pane. Every branch keeps its own stack while another is shown.
Rectangle {
    id: shell
    objectName: "desktopShellPage"
    color: AppTheme.pageBackground

    DesktopShellPageState {
        id: pageState
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        DesktopNavRail {
            Layout.fillHeight: true
            shellState: pageState
        }

        DesktopPaneDragHandle {
            objectName: "navDragHandle"
            Layout.fillHeight: true
            onDragStarted: pageState.navDragStarted()
            onDragUpdated: dx => pageState.navDragUpdated(dx)
        }

        Item {
            objectName: "middlePane"
            Layout.preferredWidth: pageState.middleWidth
            Layout.fillHeight: true
            clip: true

            Repeater {
                model: AppRouter.branchCount

                // A branch's pages are created when it is first shown, then kept with their state.
                Loader {
                    id: branch

                    required property int index
                    readonly property bool shown: !pageState.overrideActive
                                                  && index === AppRouter.branchIndex

                    anchors.fill: parent
                    visible: shown
                    active: false
                    onShownChanged: {
                        if (shown)
                            active = true
                    }
                    Component.onCompleted: active = shown

                    sourceComponent: NavigatorStackView {
                        objectName: "branchStack" + branch.index
                        navigator: AppRouter.branchNavigator(branch.index)
                        onPoppedTo: depth => AppRouter.branchPoppedTo(branch.index, depth)
                    }
                }
            }

            MiddlePaneOverride {
                anchors.fill: parent
            }
        }

        DesktopPaneDragHandle {
            objectName: "middleDragHandle"
            Layout.fillHeight: true
            onDragUpdated: dx => pageState.middleDragUpdated(dx)
        }

        DesktopDetailPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
