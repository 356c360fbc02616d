#pragma once

#include "features/chat_forward/models/chat_forward_args.h"
#include "features/conversation/models/chat_target.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class AppLocalizations;
class ProviderContainer;

// Nothing of the forward could be sent to a target (favourites without their files, say): the
// forward failed, it did not succeed empty-handed.
class ChatForwardNothingSent : public std::runtime_error {
public:
    ChatForwardNothingSent()
        : std::runtime_error("nothing of the forward could be sent")
    {}
};

// What of one forward has gone to each chat (by conversation id), kept across the tries of a
// page so that another try sends only what did not go. The items of a target go in order, so
// the ones sent are a count from the front.
struct ChatForwardProgress {
    struct Target {
        // Items handled from the front (a favourite without its file counts: it sends nothing).
        qsizetype itemsHandled = 0;
        // Something of the forwarded content reached the chat.
        bool contentSent = false;
        // Everything, the note included, went.
        bool done = false;
    };
    QHash<QString, Target> targets;

    bool isDone(const QString& conversationId) const { return targets.value(conversationId).done; }
};

namespace chat_forward_sender {

// The title of a merged forward from a chat titled `sourceTitle`.
QString mergedTitle(const QString& sourceTitle, const AppLocalizations& texts);

// Sends what `args` names to each target in order, strictly one request at a time: favourites
// (files again without an upload, texts and notes as texts), else one merged message, else each
// message by itself; then the note when it is not blank. What `progress` marks as gone is not
// sent again, and every send is marked there as it succeeds. The messages sent to a target are
// handed to that chat's holder only when one exists (no holder, and so no history load, is made
// for a target), also those sent before a failure. The first failure ends the run and is
// thrown; a target that got none of the forwarded content fails with ChatForwardNothingSent
// before its note.
QCoro::Task<void> sendToTargets(ProviderContainer& container, ChatForwardArgs args,
                                QList<ChatTarget> targets, QString note,
                                std::shared_ptr<ChatForwardProgress> progress);

} // namespace chat_forward_sender
