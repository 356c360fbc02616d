import QtQuick
import Varmesh.L10n
import Varmesh.Shell
import Varmesh.Theme

// The navigation rail: the signed-in user, then the five entries. Collapsed it is 72 wide
// (icons with small labels), expanded 220 (icons with labels and the user's name); it animates
// between the two and clips what does not fit meanwhile.
Rectangle {
    id: rail
    objectName: "navRail"

    required property var shellState

    readonly property bool collapsed: shellState.navCollapsed
    readonly property int collapsedWidth: 72
    readonly property int expandedWidth: 220

    implicitWidth: collapsed ? collapsedWidth : expandedWidth
    Behavior on implicitWidth {
        NumberAnimation {
            duration: 150
            easing.type: Easing.OutCubic
        }
    }
    clip: true
    color: AppTheme.surface

    Column {
        y: 12
        width: rail.collapsed ? rail.collapsedWidth : rail.expandedWidth
        spacing: 12

        NavRailUserEntry {
            width: parent.width
            collapsed: rail.collapsed
            name: rail.shellState.userName
            avatarUrl: rail.shellState.userAvatarUrl
            onTapped: rail.shellState.select(DesktopShellPageState.ProfileEntry)
        }

        Column {
            width: parent.width
            spacing: 4

            Repeater {
                model: rail.shellState.navItems

                Loader {
                    id: entry

                    required property int index
                    required property var modelData

                    readonly property bool highlighted: index === rail.shellState.highlightedIndex
                    readonly property string label: AppTexts.texts.text(modelData.labelKey)
                    readonly property url icon: highlighted ? modelData.activeIcon : modelData.icon
                    readonly property string badge: index === 0 ? rail.shellState.messagesBadge : ""

                    objectName: "navEntry" + index
                    width: parent.width
                    sourceComponent: rail.collapsed ? collapsedItem : expandedItem

                    Component {
                        id: expandedItem

                        NavRailItem {
                            label: entry.label
                            icon: entry.icon
                            badge: entry.badge
                            highlighted: entry.highlighted
                            onTapped: rail.shellState.select(entry.index)
                        }
                    }

                    Component {
                        id: collapsedItem

                        CollapsedNavRailItem {
                            label: entry.label
                            icon: entry.icon
                            badge: entry.badge
                            highlighted: entry.highlighted
                            onTapped: rail.shellState.select(entry.index)
                        }
                    }
                }
            }
        }
    }
}
