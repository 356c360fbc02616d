#pragma once

#include "im/im_enums.h"

#include <QList>
#include <QString>

namespace im {
struct MessageRecord;
}

// Which results the media and files searches of a chat show.

// A "video/..." content type (any case), or else a video file name extension.
bool isVideoChatFile(const QString& contentType, const QString& fileName);
// Image and video messages, and chat files that are images or videos.
bool isChatMediaSearchMessage(const im::MessageRecord& message);
// Whether a text search result shows a picture preview: the media rule.
bool isChatMediaSearchPreview(const im::MessageRecord& message);
// File messages, and chat files that are neither images nor videos.
bool isChatFileSearchMessage(const im::MessageRecord& message);

// The element types a message of each rule can have, so that a walk of the history reads only
// these (files and contact cards are custom messages).
QList<im::ElemType> chatMediaSearchElemTypes();
QList<im::ElemType> chatFileSearchElemTypes();
QList<im::ElemType> chatContactCardElemTypes();
