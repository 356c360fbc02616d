#pragma once

#include "core/platform/open_panel.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_file_pick_selection.h"
#include "features/chat_history/presentation/models/chat_history_rows_model.h"
#include "features/chat_history/presentation/pages/chat_file_downloads.h"
#include "features/conversation/models/chat_target.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLocalizations;
class FavoritesNotifier;
#include <QQuickItem>

// The chat file picker without pixels: its four tabs (the chat's files, the favourites, images
// and files from the computer), the filter both lists share, the selection of stored files (at
// most 9, in the order chosen), the two system-panel picks (at most 9 files each, each file
// checked for its type and size), previews, and the end: the route pops, or the pane hands to
// its opener, a QList<ChatFilePickSelection>, or nothing when the user cancels.
class ChatFilePickerPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant target READ targetValue WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY targetChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY changed)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool picking READ picking NOTIFY changed)
    Q_PROPERTY(Body chatBody READ chatBody NOTIFY changed)
    Q_PROPERTY(Body favoritesBody READ favoritesBody NOTIFY changed)
    Q_PROPERTY(QString chatErrorText READ chatErrorText NOTIFY changed)
    Q_PROPERTY(QString favoritesErrorText READ favoritesErrorText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* chatRows READ chatRowsModel CONSTANT)
    Q_PROPERTY(QAbstractListModel* favoriteRows READ favoriteRowsModel CONSTANT)

public:
    enum class Body { Loading, Error, Empty, List };
    Q_ENUM(Body)
    enum Tab { ChatTab = 0, FavoritesTab = 1, GalleryTab = 2, FilesTab = 3 };
    Q_ENUM(Tab)

    static constexpr int kMaxFiles = 9;
    static constexpr qreal kLoadMoreDistance = 200;

    explicit ChatFilePickerPageState(QObject* parent = nullptr);
    ~ChatFilePickerPageState() override;

    QVariant targetValue() const { return QVariant::fromValue(m_target); }
    void setTarget(const QVariant& target);
    bool valid() const { return m_hasTarget; }
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    QString filterText() const { return m_filter; }
    void setFilterText(const QString& text);
    int currentTab() const { return m_tab; }
    int selectedCount() const { return int(m_selectedKeys.size()); }
    const QStringList& selectedKeys() const { return m_selectedKeys; }
    QString sendLabel() const;
    bool picking() const { return m_picking; }
    Body chatBody() const;
    Body favoritesBody() const;
    QString chatErrorText() const;
    QString favoritesErrorText() const;
    QAbstractListModel* chatRowsModel() { return &m_chatRows; }
    QAbstractListModel* favoriteRowsModel() { return &m_favoriteRows; }
    ChatHistoryRowsModel& chatRows() { return m_chatRows; }
    ChatHistoryRowsModel& favoriteRows() { return m_favoriteRows; }
    // The selection's payloads in the order chosen.
    QList<ChatFilePickSelection> selection() const;

    // A tap on a tab (after the tab bar selected it).
    Q_INVOKABLE void tabTapped(int index, QQuickItem* context);
    Q_INVOKABLE void toggleChatRow(int row, QQuickItem* context);
    Q_INVOKABLE void toggleFavoriteRow(int row, QQuickItem* context);
    Q_INVOKABLE void previewChatRow(int row, QQuickItem* context);
    Q_INVOKABLE void previewFavoriteRow(int row, QQuickItem* context);
    Q_INVOKABLE void chatScrolled(qreal position, qreal maxExtent);
    Q_INVOKABLE void favoritesScrolled(qreal position, qreal maxExtent);
    Q_INVOKABLE void retryChat();
    Q_INVOKABLE void retryFavorites();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void send();

    void classBegin() override {}
    void componentComplete() override;
    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

    // Checks a file from the computer against the chat's rules: none when it may be sent, else
    // the key of the text that says why not.
    static std::optional<QString> refusalOf(const QString& name, qint64 sizeBytes);

Q_SIGNALS:
    void targetChanged();
    void changed();

private:
    FavoritesNotifier* favorites() const;
    const AppLocalizations& texts() const;
    void toggle(const QString& key, const ChatFileMessagePayload& payload, QQuickItem* context);
    void showTab(int index);
    void rebuildChat();
    void rebuildFavorites();
    void finish(std::optional<QList<ChatFilePickSelection>> result);
    QCoro::Task<void> resetFavoriteFilters();
    QCoro::Task<void> loadNextFavoritesPage();
    QCoro::Task<void> pickFromComputer(bool images, QPointer<QQuickItem> view);
    void preview(const ChatFileMessagePayload& payload, QQuickItem* view);

    ProviderContainer* m_container = nullptr;
    ChatTarget m_target;
    bool m_hasTarget = false;
    bool m_embedded = false;
    bool m_finished = false;
    QString m_filter;
    int m_tab = ChatTab;
    bool m_picking = false;
    bool m_chatShown = false;
    bool m_favoritesShown = false;
    // The walk over favourites pages that show no file: one page at a time; a page that failed
    // ends it until the first page is loaded again, and a reload during a page is no failure.
    bool m_favoritesWalking = false;
    bool m_favoritesReloaded = false;
    bool m_favoritesWalkFailed = false;
    QStringList m_selectedKeys;
    QHash<QString, ChatFileMessagePayload> m_selected;
    ChatHistoryRowsModel m_chatRows;
    ChatHistoryRowsModel m_favoriteRows;
    QHash<QString, im::MessageRecord> m_chatMessages;
    QHash<QString, QString> m_favoriteIds;
    ChatFileDownloads m_downloads;
    // The favourites page's filter and search, put back when the picker closes.
    QPointer<FavoritesNotifier> m_favoritesHolder;
    std::optional<std::optional<QString>> m_savedTypeFilter;
    std::optional<QString> m_savedQuery;
    ProviderSubscription m_chatHolder;
    ProviderSubscription m_favoritesSubscription;
    ProviderSubscription m_locale;
    ProviderSubscription m_auth;
};
