import QtQuick
import Varmesh.AppUpdate

// Shows its content unchanged and, once after its first frame, runs the automatic update
// prompt.
Item {
    id: gate

    default property alias content: holder.data
    property bool prompted: false

    Item {
        id: holder
        anchors.fill: parent
    }

    Connections {
        target: gate.Window.window
        enabled: !gate.prompted

        function onFrameSwapped() {
            gate.prompted = true
            AppUpdatePrompt.maybeShow()
        }
    }
}
