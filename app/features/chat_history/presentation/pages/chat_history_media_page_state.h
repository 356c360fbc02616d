#pragma once

#include "core/state/provider.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat_history/presentation/pages/chat_file_downloads.h"
#include "features/chat_history/presentation/pages/chat_history_page_base.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

// The addresses of chat pictures that download tickets gave, by file id, kept for the signed-in
// user's session so a later cell or a later opening of the page asks no second ticket.
class ChatHistoryMediaUrlCache {
public:
    std::optional<QString> find(const QString& fileId) const;
    void store(const QString& fileId, const QString& url);
    void forget(const QString& fileId);

private:
    QHash<QString, QString> m_urls;
};

extern const Provider<ChatHistoryMediaUrlCache> chatHistoryMediaUrlCacheProvider;

// The photos and videos of one chat without pixels: a fresh first batch on opening, rows of
// period headings and lines of four square cells, each cell's picture (a video's snapshot, an
// image's own address, our storage's address, or a download ticket's, asked only once a cell is
// shown), and a tap: the preview of a picture, the download of a video file.
class ChatHistoryMediaPageState : public ChatHistoryPageBase {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int kColumns = 4;

    explicit ChatHistoryMediaPageState(QObject* parent = nullptr);

    // A cell was made: its picture is looked up when it needs a ticket.
    Q_INVOKABLE void cellShown(const QString& key);
    // The cell's picture did not load: an address from a ticket may have expired, so a new
    // ticket is asked once.
    Q_INVOKABLE void cellImageFailed(const QString& key);
    Q_INVOKABLE void openCell(const QString& key, QQuickItem* context);

protected:
    ChatHistorySearchCategory category() const override { return ChatHistorySearchCategory::media; }
    QList<ChatHistoryRowsModel::Row> buildRows() override;
    bool hasEntries() const override;

private:
    struct Thumb {
        QString url;
        bool loading = false;
        bool failed = false;
        bool fromTicket = false;
        bool retried = false;
    };

    QVariantMap cellData(const QString& key, const im::MessageRecord& message);
    QCoro::Task<void> fetchTicket(QString key, ChatFileMessagePayload payload);

    QHash<QString, im::MessageRecord> m_messages;
    QHash<QString, Thumb> m_thumbs;
    ChatFileDownloads m_downloads;
};
