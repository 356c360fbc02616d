import QtQuick
import Varmesh.Shell

// The page shown over the current branch in the middle pane while one is set (the contacts
// list); nothing while none is.
Loader {
    id: root
    objectName: "middlePaneOverride"

    readonly property var holder: DesktopShell.middlePaneOverride

    function load() {
        // The holder goes with its session; the next session's holder decides what shows.
        if (!holder)
            return
        if (holder.active)
            setSource(holder.source, holder.properties)
        else
            source = ""
    }

    visible: status === Loader.Ready
    Component.onCompleted: load()
    // A new session's holder.
    onHolderChanged: load()

    Connections {
        target: root.holder

        function onChanged() {
            root.load()
        }
    }
}
