/*
 * Stands in for the message service in unit tests, working on a state object shared with the other
 * fake managers. Creating a message answers directly, while sending, loading, recalling and
 * searching answer through futures. The manager keeps no data of its own, so what a test seeds in
 * the state is what these methods read, and what they change is visible there at once.
 */
#pragma once

#include "im/fake_im_state.h"
#include "im/message_manager.h"

namespace im {

class FakeMessageManager : public MessageManager {
public:
    explicit FakeMessageManager(FakeImState& state);

    // The creation methods only build a record and store nothing; it enters the history when
    // passed to `postMessage`.
    ImResult<MessageRecord> makeTextMessage(const QString& text) override;
    ImResult<MessageRecord> makeMentionTextMessage(const QString& text,
                                                   const QStringList& atUserIds) override;
    ImResult<MessageRecord> makeQuotingMessage(const MessageRecord& message,
                                               const MessageRecord& quoted) override;
    ImResult<MessageRecord> makeCustomMessage(const QString& data, const QString& description,
                                              const QString& extension = {}) override;
    ImResult<MessageRecord> makeForwardCopy(const MessageRecord& original) override;
    ImResult<MessageRecord> makeMergedMessage(const QList<MessageRecord>& messages,
                                              const QString& title, const QStringList& abstracts,
                                              const QString& compatibleText) override;

    QFuture<ImResult<MessageRecord>> postMessage(const MessageRecord& message,
                                                 const SendOptions& options) override;
    QFuture<ImResult<QList<MessageRecord>>> loadHistory(const HistoryQuery& query) override;
    QFuture<ImResult<QList<MessageRecord>>> findMessagesByIds(const QStringList& ids) override;
    QFuture<ImResult<void>> recallMessage(const MessageRecord& message) override;
    QFuture<ImResult<void>> sendReadReceipts(const QList<MessageRecord>& messages) override;
    QFuture<ImResult<void>> deleteLocalMessage(const MessageRecord& message) override;
    QFuture<ImResult<QList<MessageRecord>>>
    downloadMergedMessages(const MessageRecord& merged) override;
    QFuture<ImResult<SearchResult>> searchLocalStore(const SearchParams& params) override;
    QFuture<ImResult<SearchResult>> searchOnService(const SearchParams& params) override;

    void addMessageListener(MessageListener* listener) override;
    void removeMessageListener(MessageListener* listener) override;

private:
    // Empty when creation may go on, otherwise the failure to hand back to the caller.
    std::optional<ImResult<void>> failCreation(const QString& op);
    QFuture<ImResult<SearchResult>> search(const QString& op, const SearchParams& params);

    // Not owned, and it must outlive this object. `FakeImSdk` declares its state before its
    // managers, so the state is built first and destroyed last.
    FakeImState& m_state;
};

} // namespace im
