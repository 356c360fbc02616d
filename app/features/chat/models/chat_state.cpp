/*
 * Builds chat states by copying: initial() sets the translation settings over the field defaults,
 * and copyWith() copies the current state, moves in the values a change carries and then applies
 * the clear flags. It also derives the key of a message and wraps the pin and the uploads as
 * QVariant values for views.
 */
#include "features/chat/models/chat_state.h"

namespace {

// Moves the value out of the change. That is harmless because copyWith() takes its change by value
// and reads each member once.
template <typename T> void take(T& field, std::optional<T>& value)
{
    if (value) {
        field = std::move(*value);
    }
}

// The field is optional too, so an absent value has to mean "keep" and cannot mean "empty".
// Emptying such a field therefore needs a clear flag.
template <typename T> void takeOptional(std::optional<T>& field, std::optional<T>& value)
{
    if (value) {
        field = std::move(value);
    }
}

} // namespace

ChatState ChatState::initial(bool autoTranslate, bool showOriginal, QString targetLanguage)
{
    ChatState state;
    state.sessionAutoTranslate = autoTranslate;
    state.showOriginal = showOriginal;
    state.targetLanguage = std::move(targetLanguage);
    return state;
}

ChatState ChatState::copyWith(ChatStateChange change) const
{
    ChatState next = *this;
    take(next.status, change.status);
    take(next.messages, change.messages);
    take(next.hasMore, change.hasMore);
    take(next.isLoadingMore, change.isLoadingMore);
    take(next.isSending, change.isSending);
    takeOptional(next.errorKey, change.errorKey);
    take(next.translations, change.translations);
    take(next.sessionAutoTranslate, change.sessionAutoTranslate);
    take(next.showOriginal, change.showOriginal);
    take(next.targetLanguage, change.targetLanguage);
    take(next.comparisonTranslationExpanded, change.comparisonTranslationExpanded);
    takeOptional(next.peerTargetLanguage, change.peerTargetLanguage);
    takeOptional(next.pinnedMessage, change.pinnedMessage);
    takeOptional(next.highlightMessageId, change.highlightMessageId);
    take(next.pendingUploads, change.pendingUploads);
    take(next.deferredTailMessages, change.deferredTailMessages);
    take(next.outgoingSendStatus, change.outgoingSendStatus);
    takeOptional(next.sendFailureKey, change.sendFailureKey);
    take(next.sendFailureSeq, change.sendFailureSeq);
    // The flags come after all the values, which is what makes them win: a change with both
    // errorKey and clearError ends with no error key.
    if (change.clearError) {
        next.errorKey.reset();
    }
    if (change.clearPinnedMessage) {
        next.pinnedMessage.reset();
    }
    if (change.clearHighlightMessageId) {
        next.highlightMessageId.reset();
    }
    if (change.clearDeferredTailMessages) {
        next.deferredTailMessages.clear();
    }
    return next;
}

// With a blank msgID and an id of " a1 " the key is "a1". Once msgID is filled in, the same
// message is named by msgID instead, so data stored under the earlier key is no longer found by
// the new one.
std::optional<QString> chatMessageKey(const im::MessageRecord& message)
{
    const QString server = message.msgID.trimmed();
    if (!server.isEmpty()) {
        return server;
    }
    const QString local = message.id.trimmed();
    if (!local.isEmpty()) {
        return local;
    }
    return std::nullopt;
}

QVariant ChatState::pinnedMessageOrNull() const
{
    return pinnedMessage ? QVariant::fromValue(*pinnedMessage) : QVariant();
}

QVariantList ChatState::pendingUploadsForView() const
{
    QVariantList uploads;
    uploads.reserve(pendingUploads.size());
    for (const PendingFileUpload& upload : pendingUploads) {
        uploads.append(QVariant::fromValue(upload));
    }
    return uploads;
}
