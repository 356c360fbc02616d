#pragma once

#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat_history/presentation/pages/chat_file_downloads.h"
#include "features/chat_history/presentation/pages/chat_history_page_base.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

// The files or the contact cards of one chat without pixels: a fresh first batch on opening, the
// filter on the file name or the card's nickname (at once, on what is loaded), rows grouped by
// period (files) or month (cards), paging, and the taps: beside the card the entry's message id
// goes back as the route's pop value; on a file card the file downloads and opens (once at a
// time per file); on a contact card the person's chat opens over the page.
class ChatHistoryEntriesPageState : public ChatHistoryPageBase {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY changed)

public:
    explicit ChatHistoryEntriesPageState(QObject* parent = nullptr);

    QString filterText() const { return m_filter; }
    void setFilterText(const QString& text);

    // A tap on an entry beside its card.
    Q_INVOKABLE void locate(int row);

protected:
    bool hasEntries() const override { return m_passing > 0; }
    const im::MessageRecord* messageAtRow(int row) const;
    // The holder's messages whose name (the file's, the card's) holds the trimmed filter in any
    // case; all of them for an empty filter.
    QList<im::MessageRecord>
    filtered(const std::function<std::optional<QString>(const im::MessageRecord&)>& nameOf);
    QVariantMap headerData(const im::MessageRecord& message, const QString& dateLabel) const;

    QString m_filter;
    int m_passing = 0;
    QHash<QString, im::MessageRecord> m_messages;
};

class ChatHistoryFilesPageState : public ChatHistoryEntriesPageState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ChatHistoryFilesPageState(QObject* parent = nullptr);

    // A tap on the file card of the entry at `row`.
    Q_INVOKABLE void download(int row, QQuickItem* context);

protected:
    ChatHistorySearchCategory category() const override { return ChatHistorySearchCategory::files; }
    QList<ChatHistoryRowsModel::Row> buildRows() override;

private:
    ChatFileDownloads m_downloads;
};

class ChatHistoryCardsPageState : public ChatHistoryEntriesPageState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ChatHistoryCardsPageState(QObject* parent = nullptr);

    // A tap on the contact card of the entry at `row`: the person's chat, unless it is the
    // user's own card.
    Q_INVOKABLE void openCard(int row);

protected:
    ChatHistorySearchCategory category() const override { return ChatHistorySearchCategory::cards; }
    QList<ChatHistoryRowsModel::Row> buildRows() override;
};
