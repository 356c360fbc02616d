#pragma once

#include "features/chat/utils/chat_image_source.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The merged history shows a forwarded picture from where the chat fetches it, under the name
// the chat's own views use.
struct ChatImageSourceType {
    Q_GADGET
    QML_FOREIGN(ChatImageSource)
    QML_NAMED_ELEMENT(ChatImageSource)
};
