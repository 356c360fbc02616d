#pragma once

#include "core/state/provider_container.h"
#include "features/chat/models/chat_history_search_category.h"
#include "features/chat_history/presentation/models/chat_history_rows_model.h"
#include "features/conversation/models/chat_target.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;
class ChatHistorySearchNotifier;
#include <QQuickItem>

// What every history list page of one chat shares: its chat (a ChatTarget; anything else makes
// an empty page), the history search holder of its category, the texts of the interface
// language, which body shows, paging near the end and going back. The list holder belongs to the
// container; a page keeps only what it shows.
class ChatHistoryPageBase : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant target READ targetValue WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY targetChanged)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rows READ rowsModel CONSTANT)

public:
    enum class Body { Quick, Loading, Error, Empty, List };
    Q_ENUM(Body)

    // How close to the end of a list, in pixels, the next batch is asked for.
    static constexpr qreal kLoadMoreDistance = 200;

    explicit ChatHistoryPageBase(QObject* parent = nullptr);
    ~ChatHistoryPageBase() override;

    QVariant targetValue() const { return QVariant::fromValue(m_target); }
    void setTarget(const QVariant& target);
    bool valid() const { return m_hasTarget; }
    const ChatTarget& target() const { return m_target; }
    virtual Body body() const;
    QString errorText() const;
    bool loadingMore() const;
    QAbstractListModel* rowsModel() { return &m_rows; }
    ChatHistoryRowsModel& rows() { return m_rows; }

    // After the first frame: a fresh first batch.
    Q_INVOKABLE virtual void start();
    Q_INVOKABLE void retry();
    // The list moved or changed size: near its end the next batch is asked for.
    Q_INVOKABLE void scrolled(qreal position, qreal maxExtent);
    // The back arrow: the route goes without a value.
    Q_INVOKABLE virtual void back();

    void classBegin() override {}
    void componentComplete() override;
    // For tests that drive a page without QML.
    void attach(ProviderContainer& container);

    ChatHistorySearchNotifier* holder() const;

Q_SIGNALS:
    void targetChanged();
    void changed();

protected:
    virtual ChatHistorySearchCategory category() const = 0;
    // The rows of the current state; called on every change of the holder, the language or
    // what the page itself filters by.
    virtual QList<ChatHistoryRowsModel::Row> buildRows() = 0;
    // Whether the list has anything to show (the filter passes some message).
    virtual bool hasEntries() const { return m_rows.count() > 0; }
    virtual void attached() {}
    void update();
    void popRoute(const QVariant& result = {});
    const AppLocalizations& texts() const;
    QString localeTag() const;
    QString ownUserId() const;
    QString ownDisplayName() const;
    QString ownAvatarUrl() const;
    // Header and entry rows of `messages` grouped by period (or month), with a progress row at
    // the end while more load; `entry` makes one message's row data; `byRow` gets each entry
    // row's message.
    QList<ChatHistoryRowsModel::Row>
    groupedRows(const QList<im::MessageRecord>& messages, bool monthOnly,
                const std::function<QVariantMap(const im::MessageRecord&)>& entry,
                QHash<QString, im::MessageRecord>* byRow) const;

    ProviderContainer* m_container = nullptr;

private:
    ChatTarget m_target;
    bool m_hasTarget = false;
    ChatHistoryRowsModel m_rows;
    ProviderSubscription m_holder;
    ProviderSubscription m_locale;
    ProviderSubscription m_auth;
};
