import QtQuick
import Varmesh.StateTest

Item {
    required property QtObject holder
    readonly property string boundName: holder.state.name
    readonly property int boundUnread: holder.state.unread
    readonly property string pageTitle: page.title

    function rename(name) {
        holder.rename(name)
    }

    ProbeProfileState {
        id: page
    }
}
