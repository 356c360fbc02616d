#pragma once

#include "core/state/provider_container.h"
#include "features/chat_forward/models/chat_forward_args.h"
#include "features/chat_forward/presentation/models/forward_target_list_model.h"
#include "features/chat_forward/providers/chat_forward_sender.h"
#include "features/conversation/models/chat_target.h"
#include "im/conversation_record.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The forward target page without pixels: the user's conversations (searchable), the ticks of
// multi-target mode, the confirmation with its note, and the sending. The page closes with true
// once everything went to every chosen chat; a failure keeps it open with its selection and a
// toast. While it sends, the page stays (its back arrow is refused), so its opener hears how the
// forward ended and never offers to send again what is still going. Sending again after a
// failure sends only what did not go yet.
class ChatForwardTargetPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant args READ argsValue WRITE setArgs NOTIFY argsChanged)
    // Where the confirmation and toasts show.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY argsChanged)
    // False when the argument is not a forward: the page shows nothing.
    Q_PROPERTY(bool valid READ valid NOTIFY argsChanged)
    Q_PROPERTY(bool multiTarget READ multiTarget NOTIFY argsChanged)
    Q_PROPERTY(ForwardTargetListModel* targets READ targets CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    explicit ChatForwardTargetPageState(QObject* parent = nullptr);
    ~ChatForwardTargetPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    QVariant argsValue() const;
    void setArgs(const QVariant& args);
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    bool valid() const { return m_args.has_value(); }
    bool multiTarget() const { return m_args && m_args->allowMultiTarget; }
    ForwardTargetListModel* targets() { return &m_targets; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    bool sending() const { return m_sending; }

    // A tap on a row: ticks it in multi-target mode, else asks to send to it alone.
    Q_INVOKABLE void tapRow(int row);
    // The send button of multi-target mode.
    Q_INVOKABLE void sendSelected();
    // The back arrow: the page closes without a result; refused while sending.
    Q_INVOKABLE void back();

    // The targets of the ticked conversations, in list order, also those the search hides.
    QList<ChatTarget> selectedTargets() const;

Q_SIGNALS:
    void argsChanged();
    void searchTextChanged();
    void selectionChanged();
    void sendingChanged();

private:
    void refreshEntries();
    std::optional<ChatTarget> targetOf(const QString& conversationId) const;
    QString titleOf(const im::ConversationRecord& conversation) const;
    QCoro::Task<void> confirmAndSend(QList<ChatTarget> targets);
    void setSending(bool sending);

    std::optional<ChatForwardArgs> m_args;
    QPointer<QQuickItem> m_view;
    ProviderContainer* m_container = nullptr;
    ForwardTargetListModel m_targets;
    QString m_searchText;
    QSet<QString> m_selected;
    // What went to each chat in the earlier tries of this page.
    std::shared_ptr<ChatForwardProgress> m_progress = std::make_shared<ChatForwardProgress>();
    bool m_sending = false;
    ProviderSubscription m_listSubscription;
    ProviderSubscription m_namesSubscription;
    ProviderSubscription m_profilesSubscription;
};
