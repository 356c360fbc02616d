#pragma once

#include "features/chat/models/chat_forward_args.h"
#include "features/chat/models/chat_target.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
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

namespace chat_forward_sender {

// The title of a merged forward from a chat titled `sourceTitle`.
QString mergedTitle(const QString& sourceTitle, const AppLocalizations& texts);

// Sends what `args` names to each target in order, strictly one request at a time: favourites
// (files again without an upload, texts and notes as texts), else one merged message, else each
// message by itself; then the note when it is not blank. `targetDone` hears each target once
// everything went to it; the messages sent are handed to that chat's holder only when one
// exists (no holder, and so no history load, is made for a target). The first failure ends the
// run and is thrown; a target that got none of the forwarded content fails with
// ChatForwardNothingSent before its note.
QCoro::Task<void> sendToTargets(ProviderContainer& container, ChatForwardArgs args,
                                QList<ChatTarget> targets, QString note,
                                std::function<void(const ChatTarget&)> targetDone);

} // namespace chat_forward_sender
