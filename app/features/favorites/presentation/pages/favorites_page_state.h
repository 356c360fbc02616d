#pragma once

#include "core/state/provider_container.h"
#include "features/favorites/models/favorite_item.h"
#include "features/favorites/presentation/widgets/favorites_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;
class FavoritesNotifier;

// The favourites page without pixels: its header by mode, the search text (sent 500 ms after the
// last edit), the type tabs, which body shows, the rows, paging, multi-select (at most 100), and
// the actions on a favourite (open by kind, forward, select, delete) or, in select mode, the
// pick handed back to the opener. The list, its query and filter are the shared holder's; the
// page keeps only what it shows.
class FavoritesPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool selectMode READ selectMode WRITE setSelectMode NOTIFY changed)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(bool showsAdd READ showsAdd NOTIFY changed)
    Q_PROPERTY(bool multiSelect READ multiSelect NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString typeFilter READ typeFilter NOTIFY changed)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool canForward READ canForward NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* items READ items CONSTANT)

public:
    enum class Body { Loading, Error, Empty, List };
    Q_ENUM(Body)
    enum class MenuAction { Forward, Select, Delete };
    Q_ENUM(MenuAction)

    static constexpr int kSearchDelayMs = 500;
    static constexpr int kMaxSelected = 100;
    // How close to the end of the list, in pixels, the next page is asked for.
    static constexpr qreal kLoadMoreDistance = 200;

    explicit FavoritesPageState(QObject* parent = nullptr);
    ~FavoritesPageState() override;

    bool selectMode() const { return m_selectMode; }
    void setSelectMode(bool selectMode);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    QString title() const;
    bool showsBack() const;
    bool showsAdd() const;
    bool multiSelect() const { return m_multiSelect; }
    int selectedCount() const { return int(m_selectedIds.size()); }
    const QList<QString>& selectedIds() const { return m_selectedIds; }
    QString searchText() const { return m_searchText; }
    QString typeFilter() const;
    Body body() const;
    QString errorText() const;
    bool loadingMore() const;
    bool canForward() const;
    QAbstractListModel* items() { return &m_items; }
    FavoritesListModel& rows() { return m_items; }

    // The search field's text changed: the search runs 500 ms after the last change.
    Q_INVOKABLE void searchEdited(const QString& text);
    // A type tab: "" for all, else "note", "text", "image" or "file"; reloads also when it is
    // the current one.
    Q_INVOKABLE void selectTab(const QString& type);
    // Pull to refresh and Retry.
    Q_INVOKABLE void refresh();
    // The list moved or changed size: within 200 px of its end the next page is asked for, also
    // when a page is too short to scroll at all.
    Q_INVOKABLE void scrolled(qreal position, qreal maxExtent);
    // A tap on a row: the pick in select mode, the selection in multi-select, else opening the
    // favourite over `context`.
    Q_INVOKABLE void tapRow(int row, QQuickItem* context);
    // Whether a row offers the item menu (not in select mode, not in multi-select).
    Q_INVOKABLE bool rowHasMenu() const;
    // `action` is a MenuAction.
    Q_INVOKABLE void runMenuAction(int row, int action, QQuickItem* context);
    Q_INVOKABLE void cancelMultiSelect();
    Q_INVOKABLE void forwardSelected(QQuickItem* context);
    Q_INVOKABLE void deleteSelected(QQuickItem* context);
    // The header's back arrow: the route goes back without a value; embedded in select mode the
    // opener hears none.
    Q_INVOKABLE void back();
    // The add button: a new note in the detail pane.
    Q_INVOKABLE void addNote();

    void classBegin() override {}
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void changed();
    void searchTextChanged();

private:
    FavoritesNotifier* holder() const;
    const AppLocalizations& texts() const;
    void update();
    void setMultiSelect(bool on);
    void setSelection(QList<QString> ids);
    void toggle(const QString& favoriteId, QQuickItem* context);
    void pick(const FavoriteItem& item);
    void open(const FavoriteItem& item, QQuickItem* context);
    void forward(QList<FavoriteItem> items, QQuickItem* context);
    QCoro::Task<void> showText(FavoriteItem item, QQuickItem* context);
    QCoro::Task<void> showImage(FavoriteFilePayload file, QQuickItem* context);
    QCoro::Task<void> openFile(FavoriteFilePayload file, QQuickItem* context);
    QCoro::Task<void> removeOne(QString favoriteId, QQuickItem* context);
    QCoro::Task<void> confirmAndRemoveSelected(QQuickItem* context);

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_holder;
    ProviderSubscription m_locale;
    FavoritesListModel m_items;
    bool m_selectMode = false;
    bool m_embedded = false;
    bool m_multiSelect = false;
    // In the order of selection.
    QList<QString> m_selectedIds;
    QString m_searchText;
    QString m_pendingSearch;
    QTimer m_searchTimer;
};
