import QtQuick
import QtQuick.Controls.Material

// Shows one navigator (the router's, or any object with such a list of `pages`) and follows its
// changes: the pages both have in common (by key, from the bottom) stay with their state; the
// rest is popped and pushed. A single page pushed or popped is animated, anything larger happens
// at once. A page that leaves by itself (popping its own view, as a back button does) is
// reported with `poppedTo`.
StackView {
    id: root

    required property var navigator
    readonly property var pages: navigator ? navigator.pages : []
    property var shownKeys: []
    property bool syncing: false

    signal poppedTo(int depth)

    function sync() {
        let common = 0
        while (common < shownKeys.length && common < pages.length
               && shownKeys[common] === pages[common].key) {
            ++common
        }
        const popping = shownKeys.length - common
        const pushing = pages.length - common
        const animated = depth > 0 && popping + pushing === 1
        const operation = animated ? StackView.Transition : StackView.Immediate
        syncing = true
        if (popping > 0) {
            if (common === 0)
                clear(operation)
            else
                pop(get(common - 1), operation)
        }
        for (let i = common; i < pages.length; ++i)
            push(pages[i].source, pages[i].properties, operation)
        shownKeys = pages.map(page => page.key)
        syncing = false
    }

    onDepthChanged: {
        if (!syncing && depth < shownKeys.length) {
            shownKeys = shownKeys.slice(0, depth)
            poppedTo(depth)
        }
    }

    Component.onCompleted: sync()
    onPagesChanged: sync()
}
