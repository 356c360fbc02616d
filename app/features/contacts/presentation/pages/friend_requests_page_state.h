#pragma once

#include "core/state/provider_container.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class FriendRequestListModel;

// The friend requests page without pixels: the pending requests as rows, which body shows, the
// requests being decided (their rows show a spinner) and the page's actions. A decision that
// fails asks for the error toast.
class FriendRequestsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY embeddedChanged)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* requests READ requests CONSTANT)

public:
    enum class Body { Loading, Error, Empty, List };
    Q_ENUM(Body)

    explicit FriendRequestsPageState(QObject* parent = nullptr);
    ~FriendRequestsPageState() override;

    Body body() const;
    QAbstractItemModel* requests() const;

    // After the page's first frame: loads the requests, at every opening.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void retry();
    // Pulling the list down: empties it and loads it again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void accept(int row);
    Q_INVOKABLE void reject(int row);
    // The route's back control.
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;
    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);
    // The decision of the request in `row`, for tests.
    QCoro::Task<void> decide(int row, bool accept);

Q_SIGNALS:
    void embeddedChanged();
    void changed();
    void toastError(const QString& text);

private:
    void trace() const;

    ProviderContainer* m_container = nullptr;
    std::unique_ptr<FriendRequestListModel> m_rows;
    bool m_embedded = false;
    // The requests being decided.
    QSet<QString> m_deciding;
    ProviderSubscription m_requestsSubscription;
};
