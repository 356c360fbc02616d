#pragma once

// For the probes preloaded into the real program: the web view's own item, once Qt WebEngine has
// been loaded and has created it.

#include <QByteArray>
#include <QQuickItem>

inline QQuickItem* findWebEngineViewItem(QQuickItem* item)
{
    if (!item) {
        return nullptr;
    }
    if (QByteArray(item->metaObject()->className()).startsWith("QQuickWebEngineView")) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findWebEngineViewItem(child)) {
            return found;
        }
    }
    return nullptr;
}
