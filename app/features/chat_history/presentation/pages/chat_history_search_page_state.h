#pragma once

#include "features/chat_history/presentation/pages/chat_history_page_base.h"

#include <QHash>

// The history search page of one chat without pixels: the field's text, the delayed search
// (350 ms after the last edit, at once on Enter), which body shows (the quick entries, a
// spinner, the error with Retry, the empty text or the hits), the hit rows, paging, and where a
// chosen message id goes: the route's pop value, or embedded the pane's result for its opener.
// The quick entries open the date, media, files and cards pages as routes over the window; an id
// they hand back is delivered as one of the page's own hits.
class ChatHistorySearchPageState : public ChatHistoryPageBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY changed)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)

public:
    static constexpr qreal kSearchLoadMoreDistance = 120;

    explicit ChatHistorySearchPageState(QObject* parent = nullptr);

    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    QString fieldText() const { return m_fieldText; }
    Body body() const override;

    // Every edit of the field.
    Q_INVOKABLE void queryEdited(const QString& text);
    // Enter in the field.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void back() override;
    Q_INVOKABLE void searchScrolled(qreal position, qreal maxExtent);
    // A tap on the hit at `row`.
    Q_INVOKABLE void choose(int row);
    // A quick entry: a ChatHistorySearchCategory.
    Q_INVOKABLE void openCategory(int category);
    void start() override {}

Q_SIGNALS:
    // The field goes back to empty, the list to its top and the field takes the focus.
    void defaultViewRestored();

protected:
    ChatHistorySearchCategory category() const override
    {
        return ChatHistorySearchCategory::search;
    }
    QList<ChatHistoryRowsModel::Row> buildRows() override;
    bool hasEntries() const override;

private:
    void restoreDefaultView();
    void close();
    void deliver(const QString& messageId);
    QVariantMap hitRow(const im::MessageRecord& message, bool isGroup, const QString& query) const;

    bool m_embedded = false;
    QString m_fieldText;
    QHash<QString, QString> m_rowMessageIds;
};
