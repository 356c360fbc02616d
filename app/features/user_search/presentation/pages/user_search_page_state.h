#pragma once

#include "core/state/provider_container.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class RecentSearchListModel;
class SearchedUser;

// The user search page without pixels: what the content area shows (the search running, the
// user found, nobody found, an error, or the idle view with the hint and the recent searches),
// the found user's card, the recent searches as rows and the page's actions. A found user's
// profile opens as a route over the whole window, also when the page is in the detail pane.
class UserSearchPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(QString resultName READ resultName NOTIFY changed)
    Q_PROPERTY(QString resultIdLine READ resultIdLine NOTIFY changed)
    Q_PROPERTY(QString resultAvatarUrl READ resultAvatarUrl NOTIFY changed)
    Q_PROPERTY(QString resultInitials READ resultInitials NOTIFY changed)
    Q_PROPERTY(QColor resultAvatarColor READ resultAvatarColor NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* recent READ recent CONSTANT)
    Q_PROPERTY(bool recentEmpty READ recentEmpty NOTIFY changed)

public:
    enum class Content { Loading, Result, NotFound, Error, Idle };
    Q_ENUM(Content)

    explicit UserSearchPageState(QObject* parent = nullptr);
    ~UserSearchPageState() override;

    Content content() const;
    bool showsHint() const;
    QString errorKey() const;
    QString resultName() const;
    QString resultIdLine() const;
    QString resultAvatarUrl() const;
    QString resultInitials() const;
    QColor resultAvatarColor() const;
    QAbstractItemModel* recent() const;
    bool recentEmpty() const;

    // After the page's first frame, with the field's text: a blank field starts from the idle
    // view, whatever an earlier search left.
    Q_INVOKABLE void enter(const QString& fieldText);
    Q_INVOKABLE void queryEdited(const QString& text);
    // "Search" and Enter.
    Q_INVOKABLE void search(const QString& text);
    // The field's clear button (the field is emptied by the page).
    Q_INVOKABLE void clearInput();
    // The recent searches' "Clear".
    Q_INVOKABLE void clearRecent();
    Q_INVOKABLE void openResult();
    Q_INVOKABLE void openRecent(int row);
    // The route's back control.
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;
    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void changed();

private:
    // The user of the last search, or null.
    const SearchedUser* found() const;
    void openProfile(const SearchedUser& user);
    QString idLine(const QString& userId) const;

    ProviderContainer* m_container = nullptr;
    std::unique_ptr<RecentSearchListModel> m_recent;
    bool m_embedded = false;
    ProviderSubscription m_searchSubscription;
    ProviderSubscription m_recentSubscription;
    ProviderSubscription m_localeSubscription;
};
