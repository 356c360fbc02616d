#pragma once

#include "core/state/provider_container.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ContactListModel;

// The blacklist page without pixels: the blocked users as rows (a row whose unblock runs is
// busy), which body shows and the page's actions. The list held from before stays on screen
// while it reloads, and after a failed reload.
class BlacklistPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY embeddedChanged)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* contacts READ contacts CONSTANT)

public:
    enum class Body { Loading, Error, Empty, List };
    Q_ENUM(Body)

    explicit BlacklistPageState(QObject* parent = nullptr);
    ~BlacklistPageState() override;

    Body body() const;
    QString errorKey() const;
    QAbstractItemModel* contacts() const;

    // After the page's first frame: loads the list, at every opening.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void retry();
    // Pulling the list down: empties it and loads it again.
    Q_INVOKABLE void refresh();
    // Asks over `context` whether to unblock the user of `row`, then unblocks.
    Q_INVOKABLE void unblock(int row, QQuickItem* context);
    // The route's back control.
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;
    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);
    QCoro::Task<void> unblockTask(int row, QPointer<QQuickItem> context);

Q_SIGNALS:
    void embeddedChanged();
    void changed();
    void toastError(const QString& text);

private:
    ProviderContainer* m_container = nullptr;
    std::unique_ptr<ContactListModel> m_rows;
    bool m_embedded = false;
    ProviderSubscription m_blacklistSubscription;
};
