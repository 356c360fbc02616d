#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_history_search_params.h"
#include "features/chat/models/chat_history_search_state.h"
#include "features/chat/models/chat_message_search_page.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QTimer>

#include <optional>

// The state of one history search of a chat: a text search (the IM SDK's search with a scan of
// the local history as its fallback), a search by category (media, files, contact cards;
// transactions are always empty) or the search of one day. Created on first use and kept for
// the signed-in user's session.
//
// Every new search and every reset takes a new search number; a search step or a continuation
// that resumes under an older number changes nothing, so late answers never reach a newer
// search of the same holder.
class ChatHistorySearchNotifier final : public Notifier<ChatHistorySearchState> {
    Q_OBJECT
    Q_PROPERTY(ChatHistorySearchState state READ state NOTIFY changed)

public:
    static constexpr int kDebounceMs = 350;

    explicit ChatHistorySearchNotifier(ChatHistorySearchParams params);

    const ChatHistorySearchParams& params() const { return m_params; }

    // A text search of the trimmed query 350 ms after the last call; a blank query resets.
    Q_INVOKABLE void searchTextDebounced(const QString& query);
    // Completes when the first page has been applied or dropped.
    QCoro::Task<void> searchText(QString query);
    QCoro::Task<void> searchByCategory();
    // The messages of the local calendar day of `date`: the newest 20 of a busy day, with more to
    // load; a `loadMore` after it adds the rest of the day at once.
    QCoro::Task<void> searchByDate(QDate date);
    // The next results of the current search; at most one runs at a time.
    QCoro::Task<void> loadMore();
    Q_INVOKABLE void reset();

protected:
    ChatHistorySearchState build(Ref& ref) override;

private:
    QCoro::Task<void> runSearchStep(quint64 token, bool firstPage, QString query);
    QCoro::Task<void> runFallbackSearch(quint64 token, bool firstPage, QString query);
    QCoro::Task<void> runDateFallback(quint64 token, QDate day);
    // The first page of a history walk (by category or by day), and a further one merged into
    // what is shown; the walk goes on where the page says.
    void showFirstWalkPage(const ChatMessageSearchPage& found);
    void showNextWalkPage(const ChatMessageSearchPage& found);
    QCoro::Task<void> continueLocalScan(quint64 token);
    QCoro::Task<void> continueCategory(quint64 token);
    QCoro::Task<void> continueDate(quint64 token);
    std::optional<ChatMessageRepository::MessagePredicate> categoryPredicate() const;
    // The element types the category's messages can have.
    QList<im::ElemType> categoryElemTypes() const;
    // Starts a new search: later answers of earlier ones are dropped.
    quint64 beginSearch();
    bool isCurrent(quint64 token) const { return token == m_searchToken; }

    ChatHistorySearchParams m_params;
    ChatMessageRepository* m_repository = nullptr;
    QTimer m_debounceTimer;
    QString m_pendingQuery;
    int m_pageIndex = 0;
    std::optional<im::MessageRecord> m_categoryCursor;
    std::optional<im::MessageRecord> m_localScanCursor;
    bool m_useLocalFallback = false;
    // Whether the day's first page is the service's answer (else a walk of the history).
    bool m_dayFromService = false;
    quint64 m_searchToken = 0;
};

extern const ProviderFamily<ChatHistorySearchNotifier, ChatHistorySearchParams>
    chatHistorySearchProvider;
