import QtQuick

// Centres its one child in the space it is given and keeps the child at most 420 wide.
Item {
    id: root

    default property Item content
    readonly property int maxContentWidth: 420

    onContentChanged: {
        if (content)
            content.parent = root
    }

    Binding {
        target: root.content
        property: "width"
        value: Math.min(root.width, root.maxContentWidth)
        when: root.content !== null
    }

    Binding {
        target: root.content
        property: "x"
        value: (root.width - Math.min(root.width, root.maxContentWidth)) / 2
        when: root.content !== null
    }

    Binding {
        target: root.content
        property: "y"
        value: Math.max(0, (root.height - (root.content ? root.content.height : 0)) / 2)
        when: root.content !== null
    }
}
